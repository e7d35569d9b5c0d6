// Through libpng's simplified interface, which expands every colour type
// to 8-bit RGB.
#include "engine/colour_png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/png_rgb_reader.h"

// The picture is emptied first and filled only after the whole decode has succeeded, so a failure
// leaves it empty. *why is written only on failure, and must then point to a string.
bool readColourPng(const std::string& path, ColourPicture& picture, std::string* why) {
    picture = ColourPicture{};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    png_byte signature[8] = {};
    // A file shorter than eight bytes fails here too, before its signature is compared.
    const bool isPng = std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
                       png_sig_cmp(signature, 0, sizeof signature) == 0;
    // The test consumed the signature, and the reader needs the file from its start.
    std::rewind(file);
    if (!isPng) {
        std::fclose(file);
        *why = path + " is not a PNG picture";
        return false;
    }
    PngRgbReader reader(file);
    bool read = reader.begun();
    // Checked before the buffer is sized from the header's dimensions. At 16000 wide, 2097 rows
    // (33,552,000 dots) pass and 2098 are refused.
    if (read && (reader.width() < 1 || reader.height() < 1 || reader.width() > widestColourPng ||
                 static_cast<long>(reader.width()) * static_cast<long>(reader.height()) >
                     mostColourPngDots)) {
        *why = path + " is larger than " + std::to_string(widestColourPng) + " dots wide or " +
               std::to_string(mostColourPngDots) + " dots";
        std::fclose(file);
        return false;
    }
    std::vector<png_byte> rgb;
    if (read) {
        rgb.resize(reader.rgbBytes());
        read = reader.finish(rgb.data(), nullptr);
    }
    // Reached when either the start or the decode failed.
    if (!read) {
        *why = path + ": " + (reader.message()[0] != '\0' ? reader.message() : "damaged PNG data");
        std::fclose(file);
        return false;
    }
    std::fclose(file);
    picture.width = static_cast<int>(reader.width());
    picture.height = static_cast<int>(reader.height());
    // Three bytes make one colour: 921,600 bytes give 307,200.
    picture.colours.resize(rgb.size() / 3);
    packRgb(rgb.data(), picture.colours.data(), picture.colours.size());
    return true;
}
