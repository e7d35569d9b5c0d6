// Through libpng's simplified interface, which expands every colour type
// to 8-bit RGB.
#include "engine/colour_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool readColourPng(const std::string& path, ColourPicture& picture, std::string* why) {
    picture = ColourPicture{};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    png_byte signature[8] = {};
    const bool isPng = std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
                       png_sig_cmp(signature, 0, sizeof signature) == 0;
    std::rewind(file);
    if (!isPng) {
        std::fclose(file);
        *why = path + " is not a PNG picture";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool read = png_image_begin_read_from_stdio(&image, file) != 0;
    if (read &&
        (image.width < 1 || image.height < 1 || image.width > widestColourPng ||
         static_cast<long>(image.width) * static_cast<long>(image.height) > mostColourPngDots)) {
        *why = path + " is larger than " + std::to_string(widestColourPng) + " dots wide or " +
               std::to_string(mostColourPngDots) + " dots";
        png_image_free(&image);
        std::fclose(file);
        return false;
    }
    std::vector<png_byte> rgb;
    if (read) {
        image.format = PNG_FORMAT_RGB;
        rgb.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    }
    if (!read) {
        *why = path + ": " + (image.message[0] != '\0' ? image.message : "damaged PNG data");
        png_image_free(&image);
        std::fclose(file);
        return false;
    }
    std::fclose(file);
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.colours.resize(rgb.size() / 3);
    for (std::size_t k = 0; k < picture.colours.size(); ++k)
        picture.colours[k] = static_cast<uint32_t>(rgb[3 * k]) << 16 |
                             static_cast<uint32_t>(rgb[3 * k + 1]) << 8 | rgb[3 * k + 2];
    return true;
}
