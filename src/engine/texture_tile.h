// The picture a textured stereogram takes its pattern from: a PNG of any
// colour type, held whole in memory as one 0xRRGGBB word a pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextureTile {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // row by row, 0xRRGGBB
    uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// The largest tile: sides up to 32767 pixels (as the depth map imports),
// 16 million pixels in all.
inline constexpr int largestTileSide = 32767;
inline constexpr std::size_t largestTilePixels = std::size_t{1} << 24;

// Reads the PNG at the host path into `tile` (transparency composed on
// black, 16-bit channels to 8). False with the reason in *why when the file
// cannot be read, is no PNG, or is larger than the bounds.
bool loadTextureTile(const std::string& path, TextureTile& tile, std::string* why);

// A tile no wider than the pattern repeats inside one pattern and matches
// itself there; copies of it side by side, each `height / copies` rows
// further down, are wider than the pattern and do not repeat across.
// The tile as it is when it is wider already.
TextureTile widenedTile(const TextureTile& tile, int patternWidth);
