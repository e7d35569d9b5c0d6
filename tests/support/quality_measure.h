// The tests' pictures and maps as the quality decoder (quality/) takes
// them: palette indices as the colours a display shows them, and a map's
// elevations as depths 0..1, so that any test can judge a picture the way
// `mirl check` does.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "quality/decode_judgement.h"

namespace qualitytest {

// The sixteen colours of a 16-colour display (index 15 white, 0 black: a
// two-colour plot's dots); any other index a colour of its own.
inline uint32_t rgbOfIndex(int index) {
    static constexpr std::array<uint32_t, 16> displayColours{
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    if (index >= 0 && index < 16) return displayColours[static_cast<std::size_t>(index)];
    const uint32_t k = static_cast<uint32_t>(index);
    return ((k * 0x9E3779B1u) >> 8) & 0xFFFFFF;
}

// A picture of palette indices (trueColour: of 0xRRGGBB words already).
inline RgbPicture rgbPicture(int width, int height, const std::vector<int>& cells,
                             bool trueColour = false) {
    RgbPicture picture{width, height, {}};
    picture.rgb.reserve(cells.size());
    for (int cell : cells)
        picture.rgb.push_back(trueColour ? static_cast<uint32_t>(cell) & 0xFFFFFF
                                         : rgbOfIndex(cell));
    return picture;
}

// The map's depths: elevation(x, y) of 0..maxValue.
template <class Elevation>
TrueDepth trueDepth(int width, int height, int maxValue, Elevation elevation) {
    TrueDepth truth{width, height, {}};
    truth.z.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            truth.z.push_back(static_cast<double>(elevation(x, y)) / maxValue);
    return truth;
}

} // namespace qualitytest
