// The tile loader, through libpng's simplified reader: it expands every
// colour type and depth to 8-bit RGB and composes transparency, and it
// reports the size before any pixel is decoded, so that a picture beyond
// the bounds costs nothing.
#include "engine/texture_tile.h"

#include <png.h>

#include <cstdio>
#include <new>

namespace {

// Releases the reader on every way out.
struct PngReader {
    png_image image{};
    PngReader() { image.version = PNG_IMAGE_VERSION; }
    ~PngReader() { png_image_free(&image); }
};

} // namespace

bool loadTextureTile(const std::string& path, TextureTile& tile, std::string* why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = "cannot read the texture " + path;
        return false;
    }
    PngReader reader;
    png_image& image = reader.image;
    const bool begun = png_image_begin_read_from_stdio(&image, file) != 0;
    const auto fail = [&](const std::string& reason) {
        std::fclose(file);
        *why = "the texture " + path + " " + reason;
        return false;
    };
    if (!begun) return fail("is not a PNG picture");
    if (image.width < 1 || image.height < 1 || image.width > largestTileSide ||
        image.height > largestTileSide ||
        std::size_t{image.width} * image.height > largestTilePixels)
        return fail("is larger than 16 million pixels or 32767 on a side");
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc&) {
        return fail("does not fit in memory");
    }
    const png_color black{0, 0, 0};
    const bool read = png_image_finish_read(&image, &black, rgb.data(), 0, nullptr) != 0;
    std::fclose(file);
    if (!read) {
        *why = "the texture " + path + " is damaged";
        return false;
    }
    tile.width = static_cast<int>(image.width);
    tile.height = static_cast<int>(image.height);
    tile.pixels.resize(static_cast<std::size_t>(tile.width) *
                       static_cast<std::size_t>(tile.height));
    for (std::size_t k = 0; k < tile.pixels.size(); ++k)
        tile.pixels[k] =
            uint32_t{rgb[3 * k]} << 16 | uint32_t{rgb[3 * k + 1]} << 8 | rgb[3 * k + 2];
    return true;
}
