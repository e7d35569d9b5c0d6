// The elevation file's two readers, its header's writer and the name test. A row is read as one
// block through a buffer on the stack (rows wider than any row buffer in
// several): the plot reads a row per device line and must not allocate, and
// assembling the little-endian samples from bytes keeps a partial last
// sample out of the cells.
#include "engine/elevation_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "platform/dos/dos_files.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes read at a time while a row is taken in: a whole row of 16,000
// 16-bit samples.
constexpr int blockBytes = 32000;

// One little-endian signed 16-bit word from two bytes.
int16_t wordFrom(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

// Cells of `count` unsigned bytes.
void widenBytes(const uint8_t* bytes, int count, int16_t* cells) {
    int s = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; s + 16 <= count; s += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + s), _mm_unpacklo_epi8(sixteen, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + s + 8),
                         _mm_unpackhi_epi8(sixteen, zero));
    }
#endif
    for (; s < count; ++s) cells[s] = bytes[s];
}

// Stores the first `keep` samples of a block of which `got` bytes are
// there: 16-bit, only complete samples reach the cells (the rest keep their
// values); 8-bit, a byte that is not there reads as -1 (the end of the file).
void storeSamples(const uint8_t* block, std::size_t got, int keep, int sampleBytes,
                  int16_t* cells) {
    if (sampleBytes == 2) {
        const auto complete = static_cast<int>(std::min(got / 2, static_cast<std::size_t>(keep)));
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(cells, block, static_cast<std::size_t>(complete) * 2);
        else
            for (int s = 0; s < complete; ++s) cells[s] = wordFrom(block + 2 * s);
    } else {
        const auto present = static_cast<int>(std::min(got, static_cast<std::size_t>(keep)));
        widenBytes(block, present, cells);
        std::fill(cells + present, cells + keep, int16_t{-1});
    }
}

// Reads one header word; false (and *word untouched) when it is not there.
bool readWord(ElevationFile* file, int16_t* word) {
    uint8_t bytes[2];
    if (dos::fread(bytes, 2, 1, file) != 1) return false;
    *word = wordFrom(bytes);
    return true;
}

// Writes one header word, low byte first.
bool writeWord(ElevationFile* file, int16_t word) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF),
                              static_cast<uint8_t>((word >> 8) & 0xFF)};
    return dos::fwrite(bytes, 1, 2, file) == 2;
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

bool writeElevationHeader(ElevationFile* file, const ElevationHeader& header) {
    return writeWord(file, header.width) && writeWord(file, header.length) &&
           writeWord(file, header.dataSize) && writeWord(file, header.maxValue);
}

void readElevationRow(ElevationFile* file, int16_t* row, int16_t width, int16_t dataSize,
                      int cells) {
    const int sampleBytes = dataSize == 2 ? 2 : 1;
    const int samples = std::max<int>(width, 0);
    const int stored = std::clamp(cells, 0, samples);
    uint8_t block[blockBytes];
    bool atEnd = false;
    int k = 0;
    while (k < samples) {
        const int wanted = std::min(samples - k, blockBytes / sampleBytes);
        std::size_t got = 0;
        if (!atEnd) {
            got = dos::fread(block, 1, static_cast<std::size_t>(wanted * sampleBytes), file);
            if (got < static_cast<std::size_t>(wanted * sampleBytes)) atEnd = true;
        }
        const int keep = std::clamp(stored - k, 0, wanted); // samples of this block stored
        storeSamples(block, got, keep, sampleBytes, row + k);
        if (atEnd && sampleBytes == 2) return;
        k += wanted;
    }
}

void cellsFromSamples(const uint8_t* bytes, std::size_t present, int16_t width, int16_t dataSize,
                      int16_t* row, int cells) {
    const int stored = std::clamp(cells, 0, std::max<int>(width, 0));
    storeSamples(bytes, present, stored, dataSize == 2 ? 2 : 1, row);
}
