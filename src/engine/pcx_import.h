// PCX import: a 256-colour PCX picture becomes an elevation file, each pixel's
// palette index its elevation (maxValue 255), behind a small progress window.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/row_source.h"

// Converts the picture into outputName with dataSize bytes a sample (1 or 2;
// written into the header). Returns 1 on success, 0 on any failure; a failure
// after the output was created leaves it empty or partly written.
int16_t importPcx(const char* pictureName, const char* outputName, int16_t dataSize);

// The rows of a PCX picture, decoded as they are asked for: the samples
// importPcx would write with dataSize bytes a sample, without the file. A
// picture that ends early is not an error here either.
class PcxRows final : public RowSource {
  public:
    PcxRows();
    ~PcxRows() override;
    // False when the picture is refused before its first line (not there,
    // not a 256-colour PCX, an empty or oversized window).
    bool open(const char* pictureName, int16_t dataSize);
    bool readRow(int16_t* row, int cells) override;
    // The next line as the elevation file's bytes (header.width samples of
    // dataSize bytes) into `samples`, which has room for 128 bytes more: a
    // run is set in wide stores. Only for the header.length lines.
    void readSamples(uint8_t* samples);
    bool finish() override;

  private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};
