// Palette PNG rows: the smallest bit depth that holds a picture's colours
// and the rows packed at it, as the PNG writer of display pictures and the
// kitty encoder make them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace png_rows {

// The fewest bits a PNG palette index needs for `colours` colours (1, 2, 4
// or 8).
inline int bitDepthFor(std::size_t colours) {
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// Packs one row of `width` dots at bit depth Depth, each dot its place
// placeOf[dot] (less than 1 << Depth), first dot in the high bits, the last
// byte padded with zero bits.
template <int Depth>
void packRowAtDepth(const uint8_t* dots, int width, const uint8_t* placeOf, uint8_t* row) {
    constexpr int dotsPerByte = 8 / Depth;
    const int wholeBytes = width / dotsPerByte;
    for (int k = 0; k < wholeBytes; ++k, dots += dotsPerByte) {
        unsigned byte = 0;
        for (int d = 0; d < dotsPerByte; ++d) byte = byte << Depth | placeOf[dots[d]];
        row[k] = static_cast<uint8_t>(byte);
    }
    const int rest = width % dotsPerByte;
    if (rest == 0) return;
    unsigned byte = 0;
    for (int d = 0; d < rest; ++d) byte = byte << Depth | placeOf[dots[d]];
    row[wholeBytes] = static_cast<uint8_t>(byte << (dotsPerByte - rest) * Depth);
}

// packRowAtDepth at a depth of bitDepthFor (any other than 1, 2 or 4 is 8).
inline void packRow(const uint8_t* dots, int width, int depth, const uint8_t* placeOf,
                    uint8_t* row) {
    switch (depth) {
    case 1:
        return packRowAtDepth<1>(dots, width, placeOf, row);
    case 2:
        return packRowAtDepth<2>(dots, width, placeOf, row);
    case 4:
        return packRowAtDepth<4>(dots, width, placeOf, row);
    default:
        return packRowAtDepth<8>(dots, width, placeOf, row);
    }
}

} // namespace png_rows
