// Small elevation maps at pattern width 90 and maximum elevation 18, and
// their pictures plotted on a display just large enough, for the tests
// that decode stereograms.
#pragma once

#include <cmath>

#include "depth_decoder.h"
#include "engine_fixture.h"

namespace enginetest {

inline constexpr int mapWidth = 480;
inline constexpr int mapLength = 320;
inline constexpr int maxValue = 255;
inline constexpr int patternWidth = 90;
inline constexpr int maxElevation = 18;

struct TestMap {
    const char* name;
    int (*elevation)(int x, int y);
    double mostWrong; // the share of judged pixels that may decode wrong
};

inline int steps(int x, int y) {
    if (y < 60 || y >= 260) return 0;
    constexpr int levels[] = {0, 85, 170, 255, 170, 0};
    return x < 90 ? 0 : levels[std::min((x - 90) / 60, 5)];
}
inline int ring(int x, int y) {
    const double r = std::hypot(x - mapWidth / 2, y - mapLength / 2);
    return r >= 60 && r <= 110 ? maxValue : 0;
}
inline int thinBars(int x, int y) {
    return y >= 40 && y < 280 && x >= 90 && x < 390 && (x - 90) % 24 < 6 ? maxValue : 0;
}
inline int slope(int x, int) {
    return x * maxValue / (mapWidth - 1);
}
inline int hemisphere(int x, int y) {
    const double r = std::hypot(x - mapWidth / 2, y - mapLength / 2), radius = 150;
    return r < radius ? static_cast<int>(
                            std::lround(std::sqrt(radius * radius - r * r) / radius * maxValue))
                      : 0;
}

inline const TestMap testMaps[] = {
    {"steps", steps, 0.01},           {"ring", ring, 0.01},
    {"thin bars", thinBars, 0.01},    {"slope", slope, 0.02},
    {"hemisphere", hemisphere, 0.02},
};

class StereogramPictureTest : public EngineTest {
  protected:
    // The picture of the map plotted with the algorithm on a display just
    // large enough for it: the picture's rows start below the bars' band.
    Grid plotMap(const TestMap& map, PlotAlgorithm algorithm, uint32_t seed,
                 int16_t pattern = patternWidth, int16_t elevation = maxElevation,
                 int16_t colours = 2) {
        const int h = mapWidth / 200;
        // One display for the whole program: the library keeps the driver.
        static TestDisplay display("MAPSIZE", mapWidth, mapLength + 4 * h, 256);
        openTestDisplay(display);
        plotSettings.maxColors = colours;
        const auto samples = makeMap(mapWidth, mapLength, map.elevation);
        const PlotOutcome outcome =
            plotFile(elevationBytes(mapWidth, mapLength, 1, maxValue, samples), pattern, elevation,
                     seed, algorithm);
        EXPECT_EQ(outcome.result, 1);
        Grid picture(mapWidth, mapLength);
        for (int y = 0; y < mapLength; ++y)
            for (int x = 0; x < mapWidth; ++x) picture.at(x, y) = display.page.at(x, y + 4 * h);
        closegraph();
        return picture;
    }
};

} // namespace enginetest
