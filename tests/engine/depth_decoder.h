// The engine tests' pictures, and how an independent measure judges them:
// the quality decoder (quality/, as `mirl check` runs it), which knows only
// the eyes' geometry and a picture's colours, never the engine's links.
#pragma once

#include <cstdint>
#include <vector>

#include "support/quality_measure.h"

namespace enginetest {

struct Grid {
    int width = 0;
    int height = 0;
    std::vector<int> cells;
    Grid() = default;
    Grid(int w, int h, int value = 0)
        : width(w), height(h), cells(static_cast<std::size_t>(w) * h, value) {}
    int& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
    int at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

using DecodeFigures = QualityFigures;
// The eyes' geometry: true separations and the dots both eyes see.
using EyeGeometry = StereoGeometry;

// Decodes the picture of the map `elevation` (width x length samples of
// 0..maxValue; the picture's cells palette indices, or 0xRRGGBB words when
// trueColour) and judges it against the eyes' geometry, whatever made it.
inline DecodeFigures decodeMapPicture(const Grid& picture, int (*elevation)(int x, int y),
                                      int maxValue, int patternWidth, int maxElevation,
                                      bool trueColour = false) {
    const StereoGeometry eyes{double(patternWidth), double(maxElevation)};
    return judgePicture(
        qualitytest::rgbPicture(picture.width, picture.height, picture.cells, trueColour),
        qualitytest::trueDepth(picture.width, picture.height, maxValue, elevation), eyes);
}

} // namespace enginetest
