// The elevation file's two readers and the name test. Rows are read in
// chunks through a small buffer on the stack: the plot reads a row per
// device line and must not allocate, and assembling the little-endian
// samples from bytes keeps a partial last sample out of the cells.
#include "engine/elevation_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace {

// Bytes read at a time while a row is taken in.
constexpr int chunkBytes = 1024;

// One little-endian signed 16-bit word from two bytes.
int16_t wordFrom(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

// Reads one header word; false (and *word untouched) when it is not there.
bool readWord(ElevationFile* file, int16_t* word) {
    uint8_t bytes[2];
    if (dos::fread(bytes, 2, 1, file) != 1) return false;
    *word = wordFrom(bytes);
    return true;
}

} // namespace

bool isRawFileName(const char* name) {
    // The extension of the DOS split: the last component's text from its
    // last dot on, compared exactly.
    char extension[dos::MAXEXT];
    dos::fnsplit(name, nullptr, nullptr, nullptr, extension);
    return std::strcmp(extension, ".RAW") == 0;
}

int16_t readElevationHeader(ElevationFile* file, ElevationHeader* header) {
    // Four reads, every one tried even after an earlier one failed.
    bool complete = readWord(file, &header->width);
    complete = readWord(file, &header->length) && complete;
    complete = readWord(file, &header->dataSize) && complete;
    complete = readWord(file, &header->maxValue) && complete;
    return complete ? 1 : 0;
}

void readElevationRow(ElevationFile* file, int16_t* row, int16_t width, int16_t dataSize,
                      int cells) {
    const int sampleBytes = dataSize == 2 ? 2 : 1;
    const int samples = std::max<int>(width, 0);
    const int stored = std::clamp(cells, 0, samples);
    uint8_t chunk[chunkBytes];
    bool atEnd = false;
    int k = 0;
    while (k < samples) {
        const int wanted = std::min(samples - k, chunkBytes / sampleBytes);
        std::size_t got = 0;
        if (!atEnd) {
            got = dos::fread(chunk, 1, static_cast<std::size_t>(wanted * sampleBytes), file);
            if (got < static_cast<std::size_t>(wanted * sampleBytes)) atEnd = true;
        }
        if (sampleBytes == 2) {
            // Only complete samples reach the cells; the rest keep their values.
            const int complete = static_cast<int>(got / 2);
            for (int s = 0; s < complete && k + s < stored; ++s)
                row[k + s] = wordFrom(chunk + 2 * s);
            if (atEnd) return;
        } else {
            // A byte that is not there reads as -1 (the end of the file).
            for (int s = 0; s < wanted && k + s < stored; ++s)
                row[k + s] = s < static_cast<int>(got) ? chunk[s] : -1;
        }
        k += wanted;
    }
}
