// Arbitrary bytes as a texture tile, then both reductions of what it gave.
// A tile that loads must be as large as its header says, one colour a
// pixel; median cut must give every pixel an index of its palette (as many
// entries as asked at most), and the dither an index of the device's.
#include <cstdint>
#include <cstdlib>

#include "engine/colour_reduction.h"
#include "engine/texture_tile.h"
#include "fuzz_support.h"

namespace {

uint32_t bigEndianWord(const uint8_t* data) {
    return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

// A small input may claim a huge picture; decoding it tests nothing a
// small one does not.
constexpr uint64_t largestPicture = uint64_t{1} << 20;
constexpr std::size_t widthOffset = 16, heightOffset = 20;

const DeviceColour devicePalette[] = {
    {0, 0x000000}, {3, 0x00AAAA}, {7, 0xAAAAAA}, {12, 0xFF5555}, {15, 0xFFFFFF}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    if (size > heightOffset + 4) {
        const uint64_t width = bigEndianWord(data + widthOffset);
        const uint64_t height = bigEndianWord(data + heightOffset);
        if (width * height > largestPicture) return 0;
    }
    writeFuzzFile("TILE.PNG", data, size);
    static const std::string path = scratchPath("TILE.PNG");
    TextureTile tile;
    std::string why;
    if (!loadTextureTile(path, tile, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (tile.width < 1 || tile.height < 1 ||
        tile.pixels.size() != static_cast<std::size_t>(tile.width) * tile.height)
        std::abort();
    const int colours = size > 0 ? 1 + data[size - 1] : 1;
    const ReducedColours reduced = medianCut(tile.pixels, colours);
    if (reduced.palette.empty() || reduced.palette.size() > static_cast<std::size_t>(colours) ||
        reduced.indices.size() != tile.pixels.size())
        std::abort();
    for (int16_t index : reduced.indices)
        if (index < 0 || static_cast<std::size_t>(index) >= reduced.palette.size()) std::abort();
    for (int16_t index : orderedDither(tile.pixels, tile.width, devicePalette)) {
        bool known = false;
        for (const DeviceColour& colour : devicePalette) known = known || colour.index == index;
        if (!known) std::abort();
    }
    return 0;
}
