// What a single-image stereogram holds, for wall-eyed viewing: the repeat
// of its background found from the picture, and each pixel's separation
// found by matching small windows on its two sides, drawn as grey levels.
// Works on any program's pictures: only the colours of the dots count.
#pragma once

#include <cstdint>
#include <vector>

// A picture as colours 0xRRGGBB, row by row.
struct ColourPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;
};

// A grey picture of the same size: 0 farthest found to 255 nearest found,
// 0 too where nothing matches; `matched` pixels had a separation found.
struct DepthPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> greys;
    long matched = 0;
};

// The repeat of the background: the pixel distance at which the most dots
// repeat their colour, searched from 8 to half the width; 0 when the
// picture is too narrow or nothing repeats.
int findPatternWidth(const ColourPicture& picture);

// Each pixel's separation, searched from half the pattern width up to the
// pattern width and a little beyond (patternWidth 0: found with
// findPatternWidth), or 0 where no window matches; 0 everywhere when no
// repeat is found (or the colours are not width x height).
std::vector<int16_t> revealSeparations(const ColourPicture& picture, int patternWidth);

// The separations as grey levels (smaller separations nearer, brighter;
// for a stereogram made to be viewed cross-eyed, larger ones).
DepthPicture revealDepth(const ColourPicture& picture, int patternWidth, bool crossEyed = false);
