// The rows of the common depth maps (non-interlaced 8- and 16-bit grey PNG)
// read at memory speed: the IDAT chunks checked (CRC-32) a whole chunk
// before any of its bytes is inflated, inflated by ISA-L a batch of rows
// at a time, and unfiltered by our own code (unfilter.h).
//
// It takes over once libpng has read everything up to the first IDAT
// (the header's rules stay libpng's), and it only vouches for what it is
// sure libpng would also accept: whatever looks unusual (a damaged chunk,
// a short file, a bad code, a stream that ends early, a zlib header other
// than the common 32 KB window) stops it, and the caller lets libpng
// decode the picture from the row it stopped at, so refusals stay libpng's
// to the row and the message.
#pragma once

#include <cstdint>
#include <memory>

class PngFastRows {
  public:
    // Reads `name` from `idatData`, the first byte of the first IDAT's data;
    // nullptr when the stream does not open the common way (no reason to
    // refuse the picture: libpng reads it).
    static std::unique_ptr<PngFastRows> open(const char* name, long idatData, uint32_t width,
                                             uint32_t length, int bitDepth);
    ~PngFastRows();
    PngFastRows(const PngFastRows&) = delete;
    PngFastRows& operator=(const PngFastRows&) = delete;

    // The next row unfiltered (width x bitDepth / 8 bytes, valid until the
    // next call), or nullptr when it cannot vouch for it.
    const uint8_t* nextRow();
    // After the last row: true when the stream's end and every chunk up to
    // IEND are as libpng takes them; false when unsure.
    bool finish();

  private:
    struct State;
    explicit PngFastRows(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
