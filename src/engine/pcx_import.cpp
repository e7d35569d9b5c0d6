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
#include "engine/pcx_import.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "platform/console.h"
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
// The maximum value of every imported elevation file: a palette index.
constexpr int16_t importedMaxValue = 255;
// The largest width or length an elevation file header can hold.
constexpr int largestExtent = 32767;

// The progress window and its text line.
constexpr int16_t windowColumn = 28, windowRow = 10, windowWidth = 25, windowHeight = 5;
constexpr int16_t textColumn = 30, textRow = 12, textWidth = 21;
constexpr int16_t shadowedDoubleFrame = -2;

int16_t headerWord(const uint8_t* header, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(header[offset] | header[offset + 1] << 8));
}

// The picture's bytes through a small buffer; -1 once they are used up.
struct PcxSource {
    FILE* file = nullptr;
    uint8_t bytes[4096];
    std::size_t size = 0;
    std::size_t next = 0;
    bool ended = false;
};

int nextByte(PcxSource& source) {
    if (source.next == source.size) {
        if (source.ended) return -1;
        source.size = dos::fread(source.bytes, 1, sizeof source.bytes, source.file);
        source.next = 0;
        if (source.size == 0) {
            source.ended = true;
            return -1;
        }
    }
    return source.bytes[source.next++];
}

// Decodes one scan line: at least bytesPerLine values, runs whole. The first
// line.size() values go into `line`; the rest are dropped.
void decodeLine(PcxSource& source, int bytesPerLine, std::vector<int16_t>& line) {
    const int width = static_cast<int>(line.size());
    int produced = 0;
    while (produced < bytesPerLine) {
        const int b = nextByte(source);
        int count = 1;
        int value = b;
        if ((b & runFlags) == runFlags) {
            count = b & runCountMask;
            value = nextByte(source);
        }
        for (int k = 0; k < count; ++k, ++produced)
            if (produced < width)
                line[static_cast<std::size_t>(produced)] = static_cast<int16_t>(value);
    }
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

    // 7. Line by line.
    const int sampleBytes = dataSize == 2 ? 2 : 1;
    std::vector<int16_t> line(static_cast<std::size_t>(width));
    std::vector<uint8_t> samples(static_cast<std::size_t>(width) * sampleBytes);
    PcxSource source;
    source.file = resources.picture;
    for (int number = 1; number <= length; ++number) {
        printAt(textColumn, textRow, attrBright, "Processing Line: %4d", number);
        presentScreen();
        std::fill(line.begin(), line.end(), 0);
        decodeLine(source, bytesPerLine, line);
        for (std::size_t k = 0; k < line.size(); ++k) {
            const auto value = static_cast<uint16_t>(line[k]);
            if (sampleBytes == 2) {
                samples[2 * k] = static_cast<uint8_t>(value & 0xFF);
                samples[2 * k + 1] = static_cast<uint8_t>(value >> 8);
            } else {
                samples[k] = static_cast<uint8_t>(value & 0xFF);
            }
        }
        if (dos::fwrite(samples.data(), 1, samples.size(), resources.output) != samples.size())
            return 0;
    }

    // 8. Done.
    return 1;
}
