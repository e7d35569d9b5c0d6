// PCX import. Only what a 256-colour picture needs is looked at: the
// manufacturer and version bytes, the window (xmin..xmax, ymin..ymax), the
// decoded bytes per line and the palette marker 769 bytes before the end.
// Every picture that passes is decoded as one plane of one byte a pixel.
//
// A picture that ends early is not an error: past the end every byte reads
// as -1, which decodes as a run of 63 copies of -1 (255 in the output). A
// window that is empty or too large for an elevation file is refused. A line
// whose decoded bytes are fewer than the width is padded with elevation 0,
// so that the next line still starts where the picture's encoding puts it.
// The picture is read in blocks of up to 1 MB (most pictures in one), and
// the elevation file written in blocks of 64 KB. The lines of bytes are
// decoded straight from the block: its run bytes are marked first, 64 at a
// time, so that the walk goes from run to run (markRunFlags).
#include "engine/pcx_import.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/elevation_file.h"
#include "engine/import_window.h"
#include "platform/console.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int pcxHeaderBytes = 128;
constexpr uint8_t pcxManufacturer = 10;
constexpr uint8_t pcxVersion = 5;
// The 256-colour palette: a marker byte, then 256 RGB triples at the end.
constexpr long paletteBlockBytes = 769;
constexpr int paletteMarker = 12;
// A run byte has both top bits set; its low six bits are the count.
constexpr int runFlags = 0xC0;
constexpr int runCountMask = 0x3F;
constexpr int maxRunBytes = runCountMask + 1;
// The maximum value of every imported elevation file: a palette index.
constexpr int16_t importedMaxValue = 255;
// The largest width or length an elevation file header can hold.
constexpr int largestExtent = 32767;

// The picture is read, and the elevation file written, this many bytes at a
// time (the output stream writes each call through at once); most pictures
// are read in one block, of their own size.
constexpr std::size_t sourceBufferBytes = 1024 * 1024;
constexpr std::size_t outputBufferBytes = 64 * 1024;
// Room for the wide loads and stores that reach past a block or a line.
constexpr std::size_t sourceSlackBytes = 64;
constexpr std::size_t lineSlackBytes = 2 * maxRunBytes;
// How often the progress line reaches the screen: as often as anyone can
// read it.
constexpr std::chrono::milliseconds presentInterval{20};

int16_t headerWord(const uint8_t* header, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(header[offset] | header[offset + 1] << 8));
}

// A buffer whose bytes are not set before use (each is written first).
template <typename T> struct UnsetBuffer {
    std::unique_ptr<T[]> cells;
    std::size_t count = 0;
    explicit UnsetBuffer(std::size_t n) : cells(std::make_unique_for_overwrite<T[]>(n)), count(n) {}
    T* data() { return cells.get(); }
    const T* data() const { return cells.get(); }
    T& operator[](std::size_t k) { return cells[k]; }
    std::size_t size() const { return count; }
};

// The picture's bytes through a buffer of `blockBytes`; -1 once they are
// used up. The buffer has room for a wide load past its last byte, which
// reads 0. `runFlagWords` marks, from `flagsFrom` on, the bytes of the
// block that begin a run (see markRunFlags); it is made when the fast
// decoding first looks at a block.
struct PcxSource {
    FILE* file = nullptr;
    std::size_t blockBytes = 0;
    UnsetBuffer<uint8_t> bytes;
    std::size_t size = 0;
    std::size_t next = 0;
    bool ended = false;
    UnsetBuffer<uint64_t> runFlagWords;
    std::size_t flagsFrom = 0;
    bool flagsMade = false;
    PcxSource(FILE* picture, std::size_t block)
        : file(picture), blockBytes(block), bytes(block + sourceSlackBytes),
          runFlagWords(block / 64 + 1) {}
};

// The first byte of the next block, or -1 when there is none.
int refill(PcxSource& source) {
    source.next = source.size;
    source.flagsMade = false;
    if (source.ended) return -1;
    source.size = dos::fread(source.bytes.data(), 1, source.blockBytes, source.file);
    std::memset(source.bytes.data() + source.size, 0, sourceSlackBytes);
    source.next = 0;
    if (source.size == 0) {
        source.ended = true;
        return -1;
    }
    return source.bytes[source.next++];
}

// Sets `count` (0 to maxRunBytes - 1) bytes from `at` to `value` in wide
// stores of 16, which may set up to 15 bytes more. Most runs take one.
void setRunBytes(uint8_t* at, uint8_t value, int count) {
#if defined(__SSE2__)
    // The byte in all four bytes of a word, the word in all four lanes.
    const __m128i sixteen = _mm_set1_epi32(static_cast<int>(value * 0x01010101u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), sixteen);
    if (count > 16) [[unlikely]] {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16), sixteen);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 32), sixteen);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 48), sixteen);
    }
#else
    std::memset(at, value, static_cast<std::size_t>(count));
#endif
}

// Copies `count` bytes in wide moves of 16, which may read and write up to
// 15 bytes more. Most literal stretches take one.
void copyLiteralBytes(uint8_t* to, const uint8_t* from, int count) {
#if defined(__SSE2__)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    if (count > 16) [[unlikely]]
        std::memcpy(to + 16, from + 16, static_cast<std::size_t>(count - 16));
#else
    std::memcpy(to, from, static_cast<std::size_t>(count));
#endif
}

// Which of 64 bytes have both top bits set: bit k for bytes[k].
uint64_t highBytes(const uint8_t* bytes) {
    uint64_t high = 0;
#if defined(__SSE2__)
    const __m128i lowestHigh = _mm_set1_epi8(static_cast<char>(runFlags));
    for (int k = 0; k < 4; ++k) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        const __m128i isHigh = _mm_cmpeq_epi8(_mm_max_epu8(sixteen, lowestHigh), sixteen);
        high |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isHigh))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k)
        if ((bytes[k] & runFlags) == runFlags) high |= uint64_t{1} << k;
#endif
    return high;
}

// Marks the run bytes of the block from `next` (where a token begins) to
// its end. A byte begins a run when both its top bits are set and the byte
// before it does not begin one (then it is that run's value). So in every
// stretch of such bytes that follows another byte, the first, third, fifth
// ... begin runs: the marks are the stretch's bits at the parity of its
// start, found for 64 bytes at once by adding the odd starts into their
// stretches, which clears those stretches.
void markRunFlags(PcxSource& source) {
    constexpr uint64_t evenBits = 0x5555555555555555u;
    source.flagsFrom = source.next;
    const uint8_t* at = source.bytes.data() + source.next;
    const std::size_t words = (source.size - source.next + 63) / 64;
    uint64_t valueFirst = 0; // the word's first byte is the value of a run
    for (std::size_t w = 0; w < words; ++w, at += 64) {
        const uint64_t high = highBytes(at) & ~valueFirst;
        const uint64_t starts = high & ~(high << 1);
        const uint64_t inOddStretch = high & ~(high + (starts & ~evenBits));
        const uint64_t flags = (inOddStretch & ~evenBits) | (high & ~inOddStretch & evenBits);
        source.runFlagWords[w] = flags;
        valueFirst = flags >> 63;
    }
    source.flagsMade = true;
}

// The first part of decodeLine for a line of bytes, straight from the
// block in memory: from the marks, each literal stretch is copied at once
// and each run set at once, until the line has its bytesPerLine bytes or
// the tokens come near the block's end. Writes reach less than
// bytesPerLine + maxRunBytes past `line`.
[[gnu::noinline]] void decodeLineInBlock(PcxSource& source, int bytesPerLine, uint8_t* line,
                                         int& produced) {
    // The last token taken here has its value and a wide load inside the block.
    if (source.size < 18 || source.next >= source.size - 18) return;
    if (!source.flagsMade) markRunFlags(source);
    const uint8_t* const bytes = source.bytes.data();
    const uint8_t* const stop = bytes + source.size - 18;
    const uint8_t* at = bytes + source.next;
    const std::size_t firstWord = (source.next - source.flagsFrom) / 64;
    const uint64_t* word = source.runFlagWords.data() + firstWord;
    const uint64_t* const wordsEnd =
        source.runFlagWords.data() + (source.size - source.flagsFrom + 63) / 64;
    const uint8_t* wordBytes = bytes + source.flagsFrom + firstWord * 64; // word's first byte
    uint64_t flags = *word & (~uint64_t{0} << ((at - wordBytes) % 64));
    uint8_t* out = line + produced;
    uint8_t* const lineEnd = line + bytesPerLine;
    while (out < lineEnd) {
        while (flags == 0) {
            if (++word == wordsEnd) goto left;
            flags = *word;
            wordBytes += 64;
        }
        const uint8_t* const run = wordBytes + __builtin_ctzll(flags);
        if (run >= stop) break;
        const auto literals = run - at;
        if (literals >= lineEnd - out) {
            // The line ends among the literal bytes (or just after them).
            const auto rest = lineEnd - out;
            copyLiteralBytes(out, at, static_cast<int>(rest));
            at += rest;
            out = lineEnd;
            break;
        }
        copyLiteralBytes(out, at, static_cast<int>(literals));
        out += literals;
        const int count = *run & runCountMask;
        setRunBytes(out, run[1], count);
        out += count;
        at = run + 2;
        flags &= flags - 1;
    }
left:
    source.next = static_cast<std::size_t>(at - bytes);
    produced = static_cast<int>(out - line);
}

// Decodes one scan line: at least bytesPerLine values, runs whole. The first
// `width` values go into `line` (each as a Sample: a byte keeps the value's
// low 8 bits); the rest are dropped; the cells the line did not reach are 0.
// The buffer is walked with pointers of its own, which the stores into the
// line cannot be taken to change. A line of bytes has room for
// lineSlackBytes past its width; what lands there is not part of the line.
template <typename Sample>
void decodeLine(PcxSource& source, int bytesPerLine, Sample* line, int width) {
    int produced = 0;
    if constexpr (sizeof(Sample) == 1) {
        // Lines with far more encoded bytes than the width take the
        // byte-at-a-time way, which stores nothing past the width.
        if (bytesPerLine <= width + maxRunBytes) {
            decodeLineInBlock(source, bytesPerLine, line, produced);
            if (produced >= bytesPerLine) {
                if (produced < width) std::fill(line + produced, line + width, Sample{0});
                return;
            }
        }
    }
    const uint8_t* at = source.bytes.data() + source.next;
    const uint8_t* end = source.bytes.data() + source.size;
    const auto nextByte = [&]() -> int {
        if (at < end) return *at++;
        const int first = refill(source);
        at = source.bytes.data() + source.next;
        end = source.bytes.data() + source.size;
        return first;
    };
    while (produced < bytesPerLine) {
        const int b = nextByte();
        if ((b & runFlags) != runFlags) {
            if (produced < width) line[produced] = static_cast<Sample>(b);
            ++produced;
            continue;
        }
        const int count = b & runCountMask;
        const int value = nextByte();
        if constexpr (sizeof(Sample) == 1) {
            // A run is at most 63 bytes: 64 are set at once (the line has
            // room past its width), and what lies past the run's end is
            // written again by the values that follow or the padding.
            if (produced < width) setRunBytes(line + produced, static_cast<uint8_t>(value), count);
        } else {
            const int stored = std::clamp(width - produced, 0, count);
            std::fill_n(line + produced, stored, static_cast<Sample>(value));
        }
        produced += count;
    }
    source.next = static_cast<std::size_t>(at - source.bytes.data());
    if (produced < width) std::fill(line + produced, line + width, Sample{0});
}

} // namespace

// The picture, its layout and the decoding's buffers.
struct PcxRows::Decoder {
    FILE* picture = nullptr;
    int width = 0;
    int length = 0;
    int bytesPerLine = 0;
    int sampleBytes = 1;
    int next = 0; // lines decoded
    std::unique_ptr<PcxSource> source;
    std::vector<int16_t> wideLine; // a line of 16-bit samples
    std::vector<uint8_t> samples;  // a line as the file's bytes, with room past it
    ~Decoder() {
        if (picture) dos::fclose(picture);
    }

    bool open(const char* pictureName, int16_t dataSize) {
        picture = dos::fopen(pictureName, "rb");
        if (!picture) return false;
        uint8_t header[pcxHeaderBytes];
        if (dos::fread(header, 1, pcxHeaderBytes, picture) != pcxHeaderBytes) return false;
        if (header[0] != pcxManufacturer || header[1] != pcxVersion) return false;
        // The palette marker.
        if (dos::fseek(picture, -paletteBlockBytes, SEEK_END) != 0) return false;
        if (dos::fgetc(picture) != paletteMarker) return false;
        // Everything after the header is read as the encoding (the palette too).
        const long pictureBytes = dos::ftell(picture) - 1 + paletteBlockBytes;
        const auto encodedBytes =
            static_cast<std::size_t>(std::max(pictureBytes - pcxHeaderBytes, 1L));
        if (dos::fseek(picture, pcxHeaderBytes, SEEK_SET) != 0) return false;
        // An empty or oversized window is refused.
        width = headerWord(header, 8) - headerWord(header, 4) + 1;
        length = headerWord(header, 10) - headerWord(header, 6) + 1;
        bytesPerLine = static_cast<uint16_t>(headerWord(header, 66));
        if (width < 1 || length < 1 || width > largestExtent || length > largestExtent)
            return false;
        sampleBytes = dataSize == 2 ? 2 : 1;
        source = std::make_unique<PcxSource>(picture, std::min(sourceBufferBytes, encodedBytes));
        if (sampleBytes == 2) wideLine.resize(static_cast<std::size_t>(width));
        samples.resize(static_cast<std::size_t>(width) * sampleBytes + lineSlackBytes);
        return true;
    }

    // Decodes the next line into `into` as the file's samples; a line of
    // bytes is decoded in place, with lineSlackBytes of room past it.
    void nextSamples(uint8_t* into) {
        ++next;
        if (sampleBytes == 1) return decodeLine(*source, bytesPerLine, into, width);
        // Each value as a little-endian 16-bit sample.
        decodeLine(*source, bytesPerLine, wideLine.data(), width);
        for (const int16_t sample : wideLine) {
            const auto value = static_cast<uint16_t>(sample);
            *into++ = static_cast<uint8_t>(value & 0xFF);
            *into++ = static_cast<uint8_t>(value >> 8);
        }
    }
};

PcxRows::PcxRows() = default;
PcxRows::~PcxRows() = default;

bool PcxRows::open(const char* pictureName, int16_t dataSize) {
    decoder = std::make_unique<Decoder>();
    if (!decoder->open(pictureName, dataSize)) {
        decoder.reset();
        return false;
    }
    header = {static_cast<int16_t>(decoder->width), static_cast<int16_t>(decoder->length), dataSize,
              importedMaxValue};
    return true;
}

void PcxRows::readSamples(uint8_t* samples) {
    decoder->nextSamples(samples);
}

bool PcxRows::readRow(int16_t* row, int cells) {
    if (!decoder) return false;
    if (decoder->next >= decoder->length) {
        cellsFromSamples(nullptr, 0, header.width, header.dataSize, row, cells);
        return true;
    }
    decoder->nextSamples(decoder->samples.data());
    cellsFromSamples(decoder->samples.data(),
                     static_cast<std::size_t>(decoder->width) * decoder->sampleBytes, header.width,
                     header.dataSize, row, cells);
    return true;
}

bool PcxRows::finish() {
    return decoder != nullptr;
}

namespace {

// Gives back the output on every way out (the progress window, made
// before, then the screen).
struct ImportOutput {
    FILE* file = nullptr;
    ~ImportOutput() {
        if (file) dos::fclose(file);
    }
};

} // namespace

int16_t importPcx(const char* pictureName, const char* outputName, int16_t dataSize) {
    // 1. The screen is saved first; without memory for it nothing happens.
    // 2. The progress window.
    ImportWindow window;
    if (!window.ready()) return 0;
    ImportOutput output;

    // 3. Output first, then the picture (its header, palette marker and
    // window checked).
    output.file = dos::fopen(outputName, "wb");
    if (!output.file) return 0;
    PcxRows rows;
    if (!rows.open(pictureName, dataSize)) return 0;

    // 4. The elevation file's header.
    const ElevationHeader& header = rows.header;
    if (!writeElevationHeader(output.file, header)) return 0;

    // 5. Line by line, decoded into the block that goes out next. The
    // progress line is written for every line and shown on the screen at
    // most every presentInterval (and for the last line).
    const std::size_t lineBytes = static_cast<std::size_t>(header.width) * (dataSize == 2 ? 2 : 1);
    UnsetBuffer<uint8_t> pending(std::max(outputBufferBytes, lineBytes) + lineBytes +
                                 lineSlackBytes);
    std::size_t filled = 0;
    const auto writePending = [&] {
        const bool written = dos::fwrite(pending.data(), 1, filled, output.file) == filled;
        filled = 0;
        return written;
    };
    auto lastShown = std::chrono::steady_clock::now() - presentInterval;
    for (int number = 1; number <= header.length; ++number) {
        window.writeLine(number);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= presentInterval || number == header.length) {
            presentScreen();
            lastShown = now;
        }
        rows.readSamples(pending.data() + filled);
        filled += lineBytes;
        if (filled >= outputBufferBytes && !writePending()) return 0;
    }
    if (filled > 0 && !writePending()) return 0;

    // 6. Done.
    return 1;
}
