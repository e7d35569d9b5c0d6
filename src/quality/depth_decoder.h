// What a stereogram shows, read from its dots alone: for each dot, the
// separation whose pairs of dots match best over a window centred on it.
// The window is 5 dots wide and 3 tall and never moves off its dot; each
// pair lies symmetric about the dot's centre, x - s/2 and x + s/2, at
// quarter-dot steps of s, the colours between dots linearly interpolated
// (so that no way of rounding a half dot is favoured); the cost is the sum
// of the absolute differences of red, green and blue. Ties go to the
// smaller separation, the nearer depth, so that a flat patch that matches
// at several separations counts against the picture.
#pragma once

#include <cstdint>
#include <vector>

// A picture as 0xRRGGBB words, row after row.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

inline constexpr int decoderHalfWidth = 2;  // the window: 5 dots wide
inline constexpr int decoderHalfHeight = 1; // and 3 tall
inline constexpr int decoderSteps = 4;      // separations a dot apart / 4

struct DecodedDepth {
    int width = 0;
    int height = 0;
    // Per dot: the separation found (dots), and its cost in whole-colour
    // units (one pair of dots of opposite full colours costs 1). A dot whose
    // window cannot fit the smallest separation in the picture gets 0, 0.
    std::vector<float> separation;
    std::vector<float> cost;
};

// Decodes the picture for separations lowest..highest (dots, lowest >= 1).
DecodedDepth decodeDepth(const RgbPicture& picture, double lowest, double highest);
