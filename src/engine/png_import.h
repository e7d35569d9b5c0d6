// PNG import: a PNG depth map becomes an elevation file behind the same
// progress window as a PCX picture. Grey samples of 1 to 8 bits become
// 8-bit samples (maxValue 255; fewer bits are widened to the full range);
// 16-bit grey samples become 16-bit samples v >> 1 (maxValue 32767, as the
// header's words are signed); palette and colour pictures give their
// luminance (0.299 R + 0.587 G + 0.114 B, rounded) as 8-bit samples, 16-bit
// colour scaled to 8 bits first. Alpha and transparency are ignored; no
// gamma is applied.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/row_source.h"

// The 8-bit sample a colour gives: its luminance, 0.299 R + 0.587 G +
// 0.114 B of 8-bit channels, rounded.
uint8_t luminanceSample(unsigned red, unsigned green, unsigned blue);

// True when the file begins with the eight bytes of the PNG signature,
// whatever its name.
bool isPngFile(const char* name);

// Converts the PNG into outputName. Returns 1 on success, 0 on any failure
// (not a PNG, damaged or truncated data, a bad checksum, larger than an
// elevation file can hold, the output not writable); a failure leaves no
// output file.
int16_t importPng(const char* pictureName, const char* outputName);

// The import behind the file field: a PNG (by its signature) through
// importPng, any other picture through importPcx with one byte a sample.
int16_t importPicture(const char* pictureName, const char* outputName);

// How PngRows reads: the common depth maps (non-interlaced 8- and 16-bit
// grey) through the fast reader (png_fast_rows.h), libpng going on where it
// stops, or every picture through libpng alone.
enum class PngReading { fastest, libpngOnly };

// The rows of a PNG depth map, decoded as they are asked for: the samples
// importPng would write, without the file (rows of an interlaced picture
// are all decoded at open, as the import does). The header is the one the
// import writes.
class PngRows final : public RowSource {
  public:
    PngRows();
    ~PngRows() override;
    // False when the picture is refused before its first row: not there,
    // not a PNG, damaged or too large (the import's refusals).
    bool open(const char* pictureName, PngReading reading = PngReading::fastest);
    bool readRow(int16_t* row, int cells) override;
    // The next row as the elevation file's bytes (header.width samples of
    // 1 or 2 bytes); false past the last row or once a row was damaged.
    bool readSamples(uint8_t* samples);
    // The rows not read yet and the picture's end decoded and checked.
    bool finish() override;
    // How many rows the fast reader handed out, and whether it also read
    // the picture's end (else libpng did).
    uint32_t rowsReadFast() const;
    bool endReadFast() const;
    int damagedRow() const override;

  private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};

// The rows importPicture would write, straight from the picture's decoder
// (a PNG by its signature, else a PCX with one byte a sample); nullptr when
// the picture is refused before its first row.
std::unique_ptr<RowSource> openPictureRows(const char* pictureName);
