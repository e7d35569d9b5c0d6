// An independent picture of what a plot must draw, built from the rules of
// the stereogram rather than from the engine's in-place buffer: each output
// column x at or past the pattern width copies column x - patternWidth +
// shift, where the shift comes from sample x - patternWidth/2 of the file
// row; a shift of exactly the pattern width leaves the elevation itself.
// Valid for well-formed input (elevations in 0..maxValue, maxElevation not
// above patternWidth).
#pragma once

#include <cstdint>
#include <vector>

namespace enginetest {

struct ModelGenerator {
    uint32_t state;
    int next() {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// Colours of the visible `cols` columns of each of `rows` rows.
inline std::vector<std::vector<int>> modelPicture(const std::vector<int>& samples, int width,
                                                  int rows, int cols, int patternWidth,
                                                  int maxElevation, int maxValue, int maxColors,
                                                  int colourStep, uint32_t seed) {
    ModelGenerator generator{seed};
    std::vector<std::vector<int>> picture;
    const int half = patternWidth / 2;
    for (int y = 0; y < rows; ++y) {
        std::vector<int> strip(static_cast<std::size_t>(patternWidth));
        for (int& colour : strip) colour = colourStep * (maxColors * generator.next() / 32768);
        std::vector<int> out(static_cast<std::size_t>(cols));
        for (int x = 0; x < cols; ++x) {
            if (x < patternWidth) {
                out[x] = strip[x];
                continue;
            }
            const int e = samples[static_cast<std::size_t>(y) * width + (x - half)];
            const int shift = e * maxElevation / maxValue;
            out[x] = shift == patternWidth ? e : out[x - patternWidth + shift];
        }
        picture.push_back(out);
    }
    return picture;
}

} // namespace enginetest
