// Every quality map (tests/support/quality_maps.h) at four pattern widths
// and maximum elevations, where a quarter of mu E is and is not a whole
// number of dots, plotted by the symmetric synthesis in two colours and
// judged by the quality decoder: no echo region anywhere, and no more
// wrong dots than the bound recorded for the cell. The bound is netpbm's
// pamstereogram's share on the same map and geometry (-planes=P-M,P
// -blackandwhite, three seeds, measured with bench/quality/report.sh at
// 480 x 320) where the synthesis reaches it; where it does not yet, the
// share the synthesis was recorded at, so that it cannot grow unseen (the
// test prints those cells).
#include <cstdio>
#include <string_view>

#include "support/quality_maps.h"
#include "test_maps.h"

namespace enginetest {
namespace {

// A quality map at the test maps' size, as the plot takes a map.
template <int (*Elevation)(int, int, int, int)> int atTestSize(int x, int y) {
    return Elevation(x, y, mapWidth, mapLength);
}

struct QualityCase {
    const char* map;
    int (*elevation)(int x, int y);
    int16_t pattern, elevation16;
    double pamstereogram; // its wrong share, per cent
    double bound;         // the share allowed, per cent
};

// clang-format off
constexpr QualityCase qualityCases[] = {
#include "quality_table_cases.inc"
};
// clang-format on

class QualityTableTest : public StereogramPictureTest {};

TEST_F(QualityTableTest, EveryMapAndSettingDecodesWithoutEchoesAndNoWorseThanItsBound) {
    int behind = 0;
    for (const QualityCase& c : qualityCases) {
        const TestMap map{c.map, c.elevation, 0};
        const Grid picture = plotMap(map, PlotAlgorithm::symmetric, 1, c.pattern, c.elevation16);
        const DecodeFigures figures =
            decodeMapPicture(picture, c.elevation, qualitymaps::top, c.pattern, c.elevation16);
        const double wrong = 100 * figures.wrongShare();
        if (c.bound > c.pamstereogram) {
            ++behind;
            std::printf("%-10s %3d/%-2d: %5.2f %% wrong, pamstereogram %5.2f %%\n", c.map,
                        c.pattern, c.elevation16, wrong, c.pamstereogram);
        }
        EXPECT_EQ(figures.echoRegions, 0) << c.map << " " << c.pattern << "/" << c.elevation16;
        EXPECT_LE(wrong, c.bound) << c.map << " " << c.pattern << "/" << c.elevation16;
    }
    std::printf("%d of %zu cells behind pamstereogram\n", behind, std::size(qualityCases));
}

} // namespace
} // namespace enginetest
