// A PNG read whole through libpng's simplified reader: every colour type
// and bit depth expanded to 8-bit RGB, its size known before any pixel is
// decoded; the chunks beside the picture bounded as every reader bounds
// them (png_chunk_filter.h). The steps the colour picture and the texture tile share; each
// keeps its own bounds, messages and background.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

class PngRgbReader {
  public:
    // Begins reading the PNG of `file` (at its start; the caller closes it,
    // after the reader or before).
    explicit PngRgbReader(FILE* file);
    ~PngRgbReader();
    PngRgbReader(const PngRgbReader&) = delete;
    PngRgbReader& operator=(const PngRgbReader&) = delete;

    // Whether libpng took the file's header; the size below is known then.
    bool begun() const { return isBegun; }
    png_uint_32 width() const { return image.width; }
    png_uint_32 height() const { return image.height; }
    // The bytes of the whole picture as RGB.
    std::size_t rgbBytes() const;
    // libpng's word on what went wrong, empty when it gave none.
    const char* message() const { return image.message; }

    // Decodes the picture into rgb[0..rgbBytes()), transparency composed
    // on `background` (nullptr: left as libpng leaves it). False when the
    // data is damaged.
    bool finish(uint8_t* rgb, const png_color* background);

  private:
    FILE* bounded = nullptr; // the file without the chunks past the bounds
    png_image image{};
    bool isBegun = false;
};

// The RGB bytes of `count` pixels as one 0xRRGGBB word each.
void packRgb(const uint8_t* rgb, uint32_t* words, std::size_t count);
