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
#include <string>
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

// One setting a test, so that the settings run side by side.
struct Setting {
    int16_t pattern, elevation;
};
class QualityTableTest : public StereogramPictureTest,
                         public ::testing::WithParamInterface<Setting> {};

TEST_P(QualityTableTest, EveryMapDecodesWithoutEchoesAndNoWorseThanItsBound) {
    const Setting setting = GetParam();
    int cells = 0, behind = 0;
    for (const QualityCase& c : qualityCases) {
        if (c.pattern != setting.pattern || c.elevation16 != setting.elevation) continue;
        ++cells;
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
        EXPECT_EQ(figures.echoRegions, 0) << c.map;
        EXPECT_LE(wrong, c.bound) << c.map;
    }
    EXPECT_EQ(cells, static_cast<int>(std::size(qualitymaps::qualityMaps)));
    std::printf("%d of %d maps behind pamstereogram\n", behind, cells);
}

INSTANTIATE_TEST_SUITE_P(Settings, QualityTableTest,
                         ::testing::Values(Setting{60, 20}, Setting{90, 18}, Setting{128, 42},
                                           Setting{150, 30}),
                         [](const ::testing::TestParamInfo<Setting>& named) {
                             return "Pattern" + std::to_string(named.param.pattern) + "Elevation" +
                                    std::to_string(named.param.elevation);
                         });

} // namespace
} // namespace enginetest
