// Reductions of a picture's colours to fewer: a palette made from the
// picture (median cut), and an ordered dither to a device's fixed colours.
// Colours are 0xRRGGBB. Both map a picture to colour indices, one a pixel,
// so that equal pixels of the picture stay equal indices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The weights of red, green and blue in a colour's luminance, in
// thousandths (ITU-R BT.601): the grey a colour map's sample gets, the
// distance between colours, the brightness of a device's colours.
inline constexpr std::array<unsigned, 3> luminanceWeights{299, 587, 114};
inline constexpr unsigned luminanceWeightTotal = 1000;

// A picture's pixels as indices into a palette.
struct ReducedColours {
    std::vector<uint32_t> palette; // 0xRRGGBB of each index
    std::vector<int16_t> indices;  // one a pixel, in the picture's order
};

// Median cut: the picture's distinct colours are split, box by box (the box
// of the widest channel range first, at the median of its pixels along that
// channel), into at most `colours` boxes (1 to 32767), each shown as the
// mean of its pixels. A picture with no more distinct colours than that
// keeps them exactly. Every pixel becomes its box's index; the palette
// holds one entry a box.
ReducedColours medianCut(std::span<const uint32_t> pixels, int colours);

// One colour a device can show: its index and how it looks.
struct DeviceColour {
    int16_t index;
    uint32_t rgb;
};

// Ordered dither (a 64 x 64 threshold matrix of blue noise placed at the
// picture's origin, the same for every picture) of a picture `width`
// pixels wide to the device's colours: each pixel, moved by
// its matrix threshold times the spacing of the device's colours (the
// median distance of a colour to its nearest other), becomes
// the index of the nearest device colour (distance weighted by luminance).
std::vector<int16_t> orderedDither(std::span<const uint32_t> pixels, int width,
                                   std::span<const DeviceColour> device);
