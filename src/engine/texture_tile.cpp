// The tile loader, through libpng's simplified reader: it expands every
// colour type and depth to 8-bit RGB and composes transparency, and it
// reports the size before any pixel is decoded, so that a picture beyond
// the bounds costs nothing.
#include "engine/texture_tile.h"

#include <png.h>

#include <cstdio>
#include <new>

#include "engine/png_rgb_reader.h"

// `why` is written on each failure path without a null check, so callers must pass a string.
bool loadTextureTile(const std::string& path, TextureTile& tile, std::string* why) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = "cannot read the texture " + path;
        return false;
    }
    PngRgbReader reader(file);
    // Closes the file itself, so it serves only the failures before the fclose below; the damaged
    // case after it builds its own message.
    const auto fail = [&](const std::string& reason) {
        std::fclose(file);
        *why = "the texture " + path + " " + reason;
        return false;
    };
    if (!reader.begun()) return fail("is not a PNG picture");
    // The side tests come first, which bounds the product: 4096 x 4096 just passes, 5000 x 4000
    // does not.
    if (reader.width() < 1 || reader.height() < 1 || reader.width() > largestTileSide ||
        reader.height() > largestTileSide ||
        std::size_t{reader.width()} * reader.height() > largestTilePixels)
        return fail("is larger than 16 million pixels or 32767 on a side");
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(reader.rgbBytes());
    } catch (const std::bad_alloc&) {
        return fail("does not fit in memory");
    }
    const png_color black{0, 0, 0};
    // The result is kept so that one fclose serves both success and damage.
    const bool read = reader.finish(rgb.data(), &black);
    std::fclose(file);
    if (!read) {
        *why = "the texture " + path + " is damaged";
        return false;
    }
    // `tile` is first touched here, so a failed load leaves the caller's tile as it was.
    tile.width = static_cast<int>(reader.width());
    tile.height = static_cast<int>(reader.height());
    tile.pixels.resize(static_cast<std::size_t>(tile.width) *
                       static_cast<std::size_t>(tile.height));
    packRgb(rgb.data(), tile.pixels.data(), tile.pixels.size());
    return true;
}

TextureTile widenedTile(const TextureTile& tile, int patternWidth) {
    // An empty tile returns here too, which keeps the division below from dividing by zero.
    if (tile.width <= 0 || tile.width > patternWidth) return tile;
    // The extra copy makes the result strictly wider: width 100 for pattern 250 gives 3 copies,
    // for pattern 100 gives 2.
    const int copies = patternWidth / tile.width + 1;
    TextureTile wide;
    wide.width = tile.width * copies;
    wide.height = tile.height;
    wide.pixels.reserve(static_cast<std::size_t>(wide.width) *
                        static_cast<std::size_t>(wide.height));
    for (int y = 0; y < tile.height; ++y)
        for (int copy = 0; copy < copies; ++copy) {
            // With height 90 and 3 copies the shifts are 0, 30 and 60; row 40 of the last copy
            // wraps to row 10.
            const int down = (y + copy * tile.height / copies) % tile.height;
            for (int x = 0; x < tile.width; ++x) wide.pixels.push_back(tile.at(x, down));
        }
    return wide;
}
