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
// The picture is read and the elevation file written in blocks of 64 KB.
#include "engine/pcx_import.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/console.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "tui/screen.h"
#include "tui/windows.h"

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

// The progress window and its text line.
constexpr int16_t windowColumn = 28, windowRow = 10, windowWidth = 25, windowHeight = 5;
constexpr int16_t textColumn = 30, textRow = 12, textWidth = 21;
constexpr int16_t shadowedDoubleFrame = -2;
// The picture is read, and the elevation file written, this many bytes at a
// time (the output stream writes each call through at once).
constexpr std::size_t sourceBufferBytes = 64 * 1024;
constexpr std::size_t outputBufferBytes = 64 * 1024;
// How often the progress line reaches the screen: as often as anyone can
// read it.
constexpr std::chrono::milliseconds presentInterval{20};

int16_t headerWord(const uint8_t* header, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(header[offset] | header[offset + 1] << 8));
}

// The picture's bytes through a buffer; -1 once they are used up.
struct PcxSource {
    FILE* file = nullptr;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(sourceBufferBytes);
    std::size_t size = 0;
    std::size_t next = 0;
    bool ended = false;
};

// The first byte of the next block, or -1 when there is none.
int refill(PcxSource& source) {
    source.next = source.size;
    if (source.ended) return -1;
    source.size = dos::fread(source.bytes.data(), 1, source.bytes.size(), source.file);
    source.next = 0;
    if (source.size == 0) {
        source.ended = true;
        return -1;
    }
    return source.bytes[source.next++];
}

// Sets `count` (0 to maxRunBytes - 1) bytes from `at` to `value` in wide
// stores of 16, which may set up to 15 bytes more.
void setRunBytes(uint8_t* at, uint8_t value, int count) {
#if defined(__SSE2__)
    // The byte in all four bytes of a word, the word in all four lanes.
    const __m128i sixteen = _mm_set1_epi32(static_cast<int>(value * 0x01010101u));
    int k = 0;
    do {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), sixteen);
        k += 16;
    } while (k < count);
#else
    std::memset(at, value, static_cast<std::size_t>(count));
#endif
}

// Decodes one scan line: at least bytesPerLine values, runs whole. The first
// `width` values go into `line` (each as a Sample: a byte keeps the value's
// low 8 bits); the rest are dropped; the cells the line did not reach are 0.
// The buffer is walked with pointers of its own, which the stores into the
// line cannot be taken to change. A line of bytes has room for maxRunBytes
// past its width.
template <typename Sample>
void decodeLine(PcxSource& source, int bytesPerLine, Sample* line, int width) {
    const uint8_t* at = source.bytes.data() + source.next;
    const uint8_t* end = source.bytes.data() + source.size;
    const auto nextByte = [&]() -> int {
        if (at < end) return *at++;
        const int first = refill(source);
        at = source.bytes.data() + source.next;
        end = source.bytes.data() + source.size;
        return first;
    };
    int produced = 0;
    while (produced < bytesPerLine) {
#if defined(__SSE2__)
        if constexpr (sizeof(Sample) == 1) {
            // Sixteen bytes at a time while the buffer, the line and its
            // encoded length have room: the literal bytes among them copied
            // at once, then the run that ends them (if one does).
            if (end - at >= 18 && std::min(width, bytesPerLine) - produced >= 16) {
                if ((*at & runFlags) == runFlags) { // a run after a run
                    const int count = *at & runCountMask;
                    setRunBytes(line + produced, at[1], count);
                    at += 2;
                    produced += count;
                    continue;
                }
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                const __m128i literalTop = _mm_set1_epi8(static_cast<char>(runFlags - 1));
                const unsigned literal = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, literalTop), bytes)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + produced), bytes);
                const int literals = __builtin_ctz(~literal); // 16 when all are
                at += literals;
                produced += literals;
                if (literals < 16) {
                    const int count = *at++ & runCountMask;
                    setRunBytes(line + produced, *at++, count);
                    produced += count;
                }
                continue;
            }
        }
#endif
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

// Gives back the screen and the files on every way out.
struct ImportResources {
    ScreenSave* screen = nullptr;
    FILE* picture = nullptr;
    FILE* output = nullptr;
    ~ImportResources() {
        if (picture) dos::fclose(picture);
        if (output) dos::fclose(output);
        restoreScreen(screen);
        delete screen;
    }
};

bool writeWord(FILE* output, int16_t word) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF),
                              static_cast<uint8_t>((word >> 8) & 0xFF)};
    return dos::fwrite(bytes, 1, 2, output) == 2;
}

} // namespace

int16_t importPcx(const char* pictureName, const char* outputName, int16_t dataSize) {
    // 1. The screen is saved first; without memory for it nothing happens.
    ScreenSave* screen = new (std::nothrow) ScreenSave;
    if (!screen) return 0;
    saveScreen(screen);
    ImportResources resources;
    resources.screen = screen;

    // 2. The progress window.
    openWindow(windowColumn, windowRow, windowWidth, windowHeight, shadowedDoubleFrame, "HH",
               nullptr, paperRed);
    char text[textWidth + 1];
    putText(textColumn, textRow, attrBright, centreText("Opening file...", text, textWidth));
    presentScreen();

    // 3. Output first, then the picture.
    resources.output = dos::fopen(outputName, "wb");
    if (!resources.output) return 0;
    resources.picture = dos::fopen(pictureName, "rb");
    if (!resources.picture) return 0;

    // 4. The header.
    uint8_t header[pcxHeaderBytes];
    if (dos::fread(header, 1, pcxHeaderBytes, resources.picture) != pcxHeaderBytes) return 0;
    if (header[0] != pcxManufacturer || header[1] != pcxVersion) return 0;

    // 5. The palette marker.
    if (dos::fseek(resources.picture, -paletteBlockBytes, SEEK_END) != 0) return 0;
    if (dos::fgetc(resources.picture) != paletteMarker) return 0;
    if (dos::fseek(resources.picture, pcxHeaderBytes, SEEK_SET) != 0) return 0;

    // 6. The elevation file's header; an empty or oversized window is refused.
    const int width = headerWord(header, 8) - headerWord(header, 4) + 1;
    const int length = headerWord(header, 10) - headerWord(header, 6) + 1;
    const int bytesPerLine = static_cast<uint16_t>(headerWord(header, 66));
    if (width < 1 || length < 1 || width > largestExtent || length > largestExtent) return 0;
    if (!writeWord(resources.output, static_cast<int16_t>(width)) ||
        !writeWord(resources.output, static_cast<int16_t>(length)) ||
        !writeWord(resources.output, dataSize) || !writeWord(resources.output, importedMaxValue))
        return 0;

    // 7. Line by line; the samples gather in `pending` and go out in blocks.
    // The progress line is written for every line and shown on the screen
    // at most every presentInterval (and for the last line).
    const int sampleBytes = dataSize == 2 ? 2 : 1;
    const std::size_t lineBytes = static_cast<std::size_t>(width) * sampleBytes;
    std::vector<uint8_t> pending;
    pending.reserve(std::max(outputBufferBytes, lineBytes) + lineBytes);
    std::vector<uint8_t> byteLine(static_cast<std::size_t>(width) + maxRunBytes);
    std::vector<int16_t> wideLine(sampleBytes == 2 ? static_cast<std::size_t>(width) : 0);
    const auto writePending = [&] {
        const bool written =
            dos::fwrite(pending.data(), 1, pending.size(), resources.output) == pending.size();
        pending.clear();
        return written;
    };
    PcxSource source;
    source.file = resources.picture;
    auto lastShown = std::chrono::steady_clock::now() - presentInterval;
    for (int number = 1; number <= length; ++number) {
        printAt(textColumn, textRow, attrBright, "Processing Line: %4d", number);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= presentInterval || number == length) {
            presentScreen();
            lastShown = now;
        }
        if (sampleBytes == 2) {
            // Each value as a little-endian 16-bit sample.
            decodeLine(source, bytesPerLine, wideLine.data(), width);
            for (const int16_t sample : wideLine) {
                const auto value = static_cast<uint16_t>(sample);
                pending.push_back(static_cast<uint8_t>(value & 0xFF));
                pending.push_back(static_cast<uint8_t>(value >> 8));
            }
        } else {
            decodeLine(source, bytesPerLine, byteLine.data(), width);
            pending.insert(pending.end(), byteLine.begin(), byteLine.begin() + width);
        }
        if (pending.size() >= outputBufferBytes && !writePending()) return 0;
    }
    if (!pending.empty() && !writePending()) return 0;

    // 8. Done.
    return 1;
}
