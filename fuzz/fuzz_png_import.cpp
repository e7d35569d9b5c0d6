// Arbitrary bytes as a PNG depth map, imported into an elevation file. When
// the import succeeds the output must be exactly the header and one sample
// per pixel of the picture (two bytes for 16-bit grey); when it fails there
// must be no output at all. The decoder as a row source (what `mirl plot`
// reads) must refuse exactly the pictures the import refuses, and hand out
// the cells a plot of the imported file reads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/elevation_file.h"
#include "engine/png_import.h"
#include "fuzz_support.h"
#include "platform/dos/dos_files.h"

namespace {

uint32_t bigEndianWord(const uint8_t* data) {
    return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

// A small input may claim a picture of a gigapixel; the import would read
// it row by row until the data ends, which tests nothing a small picture
// does not. Every line also updates the progress window.
constexpr uint64_t largestPicture = uint64_t{1} << 22;
constexpr uint32_t mostLines = 4096;
// Where the header chunk's fields stand: after the signature, the chunk's
// length and its type.
constexpr std::size_t widthOffset = 16, heightOffset = 20, depthOffset = 24, colourOffset = 25;
// A plot's row of cells.
constexpr int rowCells = 16000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    uint64_t width = 0, height = 0;
    bool sixteenBitGrey = false;
    if (size > colourOffset) {
        width = bigEndianWord(data + widthOffset);
        height = bigEndianWord(data + heightOffset);
        if (width * height > largestPicture || height > mostLines) return 0;
        sixteenBitGrey = data[depthOffset] == 16 && (data[colourOffset] & 2) == 0;
    }
    writeFuzzFile("MAP.PNG", data, size);
    static const std::string picture = scratchPath("MAP.PNG");
    static const std::string output = scratchPath("temp.raw");
    const int16_t result = importPng(picture.c_str(), output.c_str());
    PngRows rows;
    bool decoded = rows.open(picture.c_str());
    if (result == 1) {
        const uint64_t expected = 8 + width * height * (sixteenBitGrey ? 2 : 1);
        if (std::filesystem::file_size(output) != expected) std::abort();
        // The rows a plot reads from the decoder are the rows it would read
        // from the imported file: the same header, the same cells.
        FILE* file = dos::fopen(output.c_str(), "rb");
        ElevationHeader header{};
        if (!decoded || !file || readElevationHeader(file, &header) != 1) std::abort();
        if (header.width != rows.header.width || header.length != rows.header.length ||
            header.dataSize != rows.header.dataSize || header.maxValue != rows.header.maxValue)
            std::abort();
        const int cells = std::min<int>(header.width, rowCells);
        std::vector<int16_t> fromFile(rowCells), fromDecoder(rowCells);
        for (uint64_t y = 0; y < height; ++y) {
            readElevationRow(file, fromFile.data(), header.width, header.dataSize, cells);
            if (!rows.readRow(fromDecoder.data(), cells) ||
                !std::equal(fromFile.begin(), fromFile.begin() + cells, fromDecoder.begin()))
                std::abort();
        }
        dos::fclose(file);
        if (!rows.finish()) std::abort();
        std::filesystem::remove(output);
    } else if (result != 0 || std::filesystem::exists(output)) {
        std::abort();
    } else {
        // Refused before the first row, at a row or at the end.
        std::vector<int16_t> cells(rowCells);
        for (int y = 0; decoded && y < rows.header.length; ++y)
            decoded = rows.readRow(cells.data(), rowCells);
        if (decoded && rows.finish()) std::abort();
    }
    return 0;
}
