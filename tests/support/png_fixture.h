// PNG pictures for tests, made with libpng's writer from plain sample
// values: any colour type and bit depth, a palette with transparency,
// interlacing. Values are given per channel, row by row (16-bit values as
// they are, 1- to 4-bit values unpacked).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pngfixture {

struct PngPicture {
    PngPicture() = default;
    PngPicture(int pictureWidth, int pictureHeight, int pictureColourType, int pictureBitDepth,
               bool isInterlaced, std::vector<unsigned> sampleValues,
               std::vector<png_color> paletteColours = {}, std::vector<uint8_t> transparency = {})
        : width(pictureWidth), height(pictureHeight), colourType(pictureColourType),
          bitDepth(pictureBitDepth), interlaced(isInterlaced), values(std::move(sampleValues)),
          palette(std::move(paletteColours)), paletteTransparency(std::move(transparency)) {}

    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    bool interlaced = false;
    // encodePng reads width * height * channels entries without checking the size, so even the
    // default 1 x 1 picture needs one value.
    std::vector<unsigned> values;             // channels per pixel, row by row
    std::vector<png_color> palette;           // for PNG_COLOR_TYPE_PALETTE
    // May be shorter than the palette; the entries left over are opaque.
    std::vector<uint8_t> paletteTransparency; // tRNS alpha of the first entries
};

inline int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    // Grey has one sample per pixel, and a palette picture has one index.
    default:
        return 1;
    }
}

inline void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the vector given to png_set_write_fn. libpng delivers the file in consecutive
    // pieces, so each is added at the end.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The encoded file; empty when libpng refused the picture.
inline std::vector<uint8_t> encodePng(const PngPicture& picture) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = channelsOf(picture.colourType);
    const int bitsPerPixel = channels * picture.bitDepth;
    // Rounded up to whole bytes: 5 grey pixels of 2 bits are 10 bits, and (10 + 7) / 8 gives 2
    // bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * bitsPerPixel + 7) / 8;
    // The rows must start at zero because small values are OR-ed in below; unused bits at a row's
    // end stay 0.
    std::vector<std::vector<uint8_t>> rows(static_cast<std::size_t>(picture.height),
                                           std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < picture.height; ++y)
        for (int k = 0; k < picture.width * channels; ++k) {
            const unsigned value =
                picture.values[static_cast<std::size_t>(y) * picture.width * channels + k];
            std::vector<uint8_t>& row = rows[static_cast<std::size_t>(y)];
            if (picture.bitDepth == 16) {
                // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
                row[2 * k] = static_cast<uint8_t>(value >> 8);
                row[2 * k + 1] = static_cast<uint8_t>(value & 0xFF);
            } else if (picture.bitDepth == 8) {
                row[k] = static_cast<uint8_t>(value);
            } else {
                const int bit = k * picture.bitDepth;
                // The leftmost sample takes the highest bits. At depth 2, sample 5 starts at bit
                // 10, so it goes into byte 1 with shift 8 - 2 - 2 = 4. A value too large for the
                // depth would spill into its neighbour's bits.
                const int shift = 8 - picture.bitDepth - bit % 8;
                row[bit / 8] |= static_cast<uint8_t>(value << shift);
            }
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // An error in a later libpng call jumps back here with a non-zero result, and the partial
    // bytes are dropped. The vectors are built before this point, so the jump skips none of their
    // destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    // libpng rejects invalid sizes and combinations of colour type and depth here, which leads to
    // the empty result.
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes them out. A palette
    // picture without a palette is refused there.
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.paletteTransparency.empty())
        png_set_tRNS(png, info, picture.paletteTransparency.data(),
                     static_cast<int>(picture.paletteTransparency.size()), nullptr);
    png_write_info(png, info);
    // Takes whole rows even for an interlaced picture, as libpng makes the Adam7 passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

inline void writePng(const std::string& name, const PngPicture& picture) {
    // A refused picture gives no bytes, so the file is created or emptied and stays empty.
    const std::vector<uint8_t> bytes = encodePng(picture);
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A 1-bit grey PNG of width x height dots, all 0, written row by row: a
// few kilobytes for a picture of hundreds of megabytes.
inline void writeBlankPng(const std::string& name, int width, int height) {
    FILE* file = std::fopen(name.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width + 7) / 8, 0);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Where chunk `type` ("IDAT", ...) starts (its length field), or npos.
inline std::size_t chunkOffset(const std::vector<uint8_t>& bytes, const char* type) {
    // Chunks begin after the 8-byte signature, and a length and type must still fit. The first
    // match wins when a type occurs more than once.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::size_t length = std::size_t{bytes[at]} << 24 | std::size_t{bytes[at + 1]} << 16 |
                                   std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
        if (std::string(bytes.begin() + static_cast<long>(at) + 4,
                        bytes.begin() + static_cast<long>(at) + 8) == type)
            return at;
        // The 12 covers the length, type and CRC fields. IHDR at 8 holds 13 bytes of data, so the
        // next chunk is at 33.
        at += 12 + length;
    }
    return std::string::npos;
}

// A chunk as it stands in the file: the length (of `data`, unless another
// is declared), the type, the data and the CRC-32 of type and data.
inline std::vector<uint8_t> makeChunk(const char* type, const std::vector<uint8_t>& data,
                                      std::optional<uint32_t> declaredLength = std::nullopt) {
    // A declared length changes only this field; the data is still written in full.
    const uint32_t length = declaredLength.value_or(static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(length >> shift));
    // Exactly four characters are copied, so type must have at least that many.
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu; // bit by bit, from the type on
    // Starts past the length field, which the CRC does not cover, so a false length still leaves a
    // matching CRC.
    for (std::size_t k = 4; k < chunk.size(); ++k) {
        crc ^= chunk[k];
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0u);
    }
    crc ^= 0xFFFFFFFFu;
    // Appended high byte first, once the loop has covered the whole chunk. An IEND chunk without
    // data ends in AE 42 60 82.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(crc >> shift));
    return chunk;
}

} // namespace pngfixture
