// The elevation file: the system's own depth-map format. An 8-byte header of
// four little-endian signed 16-bit words (width, length, dataSize, maxValue)
// and then `length` rows of `width` samples, top row first. dataSize 2 means
// 16-bit signed samples; any other value means unsigned bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// An elevation file is a stream of the DOS file services (dos::fopen "rb").
using ElevationFile = FILE;

// The header's size: the first row starts this many bytes into the file.
inline constexpr long elevationHeaderBytes = 8;

struct ElevationHeader {
    int16_t width;    // samples per row
    int16_t length;   // number of rows
    int16_t dataSize; // 2: 16-bit samples, else 8-bit
    int16_t maxValue; // the elevation that gives the full maximum elevation
};

// elevationHeader, the header of the file open for plotting, lives in
// engineState (engine_state.h).

// True when the extension of the name's last component is ".RAW" exactly
// (upper case, no folding).
bool isRawFileName(const char* name);

// Reads the four header words, in file order, into *header from a file just
// opened. A word whose read fails keeps the value *header held before.
// Returns 1 when all 8 bytes were read, 0 when the header was short.
int16_t readElevationHeader(ElevationFile* file, ElevationHeader* header);

// Writes the four header words, in file order, to a file just opened for
// writing. False as soon as one of them could not be written (the rest are
// not tried).
bool writeElevationHeader(ElevationFile* file, const ElevationHeader& header);

// Reads the next row of `width` samples into row[0..width-1]. 16-bit mode: at
// the end of the file the cells after the last complete sample keep what
// they held. 8-bit mode: each missing sample becomes -1. At most `cells`
// samples are stored; the rest of the row is read and dropped, so the file
// stays positioned at the next row.
void readElevationRow(ElevationFile* file, int16_t* row, int16_t width, int16_t dataSize,
                      int cells = 16000);

// The cells readElevationRow gives for a row of `width` samples of which
// the first `present` bytes are `bytes` (the rest of the file missing):
// the same conversion for samples that come from elsewhere than a file.
void cellsFromSamples(const uint8_t* bytes, std::size_t present, int16_t width, int16_t dataSize,
                      int16_t* row, int cells);
