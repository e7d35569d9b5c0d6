// The map at a grid of dots: the same size gives the samples back, a finer
// grid blends between samples (bilinear, each axis on its own) and so gets
// depths between the map's levels, a coarser grid skips rows, and the
// samples are clamped as the synthesis clamps them.
#include <set>

#include "engine/resampled_map.h"
#include "engine_fixture.h"

namespace enginetest {
namespace {

using ResampledMapTest = EngineTest;

// The map's rows at `width` x `height` dots, a vector a row.
std::vector<std::vector<int16_t>> resampled(const Bytes& file, int width, int height,
                                            int& scaledMax) {
    writeFile("map.raw", file);
    FILE* stream = dos::fopen("map.raw", "rb");
    EXPECT_NE(stream, nullptr);
    ElevationHeader header{};
    EXPECT_EQ(readElevationHeader(stream, &header), 1);
    FileRows source(stream, header);
    ResampledMap map(source, width, height);
    scaledMax = map.scaledMaxValue();
    std::vector<std::vector<int16_t>> rows;
    for (int y = 0; y < height; ++y) {
        rows.emplace_back(static_cast<std::size_t>(width));
        EXPECT_TRUE(map.nextRow(rows.back().data()));
    }
    dos::fclose(stream);
    return rows;
}

TEST_F(ResampledMapTest, AtTheMapsOwnSizeEverySampleComesBackScaled) {
    const std::vector<int> samples{0, 10, 255, 77, 3, 128};
    int scaledMax = 0;
    const auto rows = resampled(elevationBytes(3, 2, 1, 255, samples), 3, 2, scaledMax);
    const int scale = 32767 / 255;
    EXPECT_EQ(scaledMax, 255 * scale);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(rows[y][x], samples[static_cast<std::size_t>(y * 3 + x)] * scale)
                << x << "," << y;
}

TEST_F(ResampledMapTest, AFinerGridBlendsBetweenSamplesOnEachAxisOnItsOwn) {
    // Two samples across, 0 and 100; two rows the same: four dots across
    // lie at 1/8, 3/8, 5/8, 7/8 of the way, clamped to the ends outside the
    // samples' centres: 0, 25, 75, 100 (times the scale). Down, 3 rows of
    // 2 samples 0 and 60 (as columns): 0, 30, 60.
    int scaledMax = 0;
    const auto across = resampled(elevationBytes(2, 1, 1, 100, {0, 100}), 4, 1, scaledMax);
    const int scale = 32767 / 100;
    EXPECT_EQ(across[0], (std::vector<int16_t>{0, static_cast<int16_t>(25 * scale),
                                               static_cast<int16_t>(75 * scale),
                                               static_cast<int16_t>(100 * scale)}));
    const auto down = resampled(elevationBytes(1, 2, 1, 100, {0, 60}), 1, 3, scaledMax);
    EXPECT_EQ(down[0][0], 0);
    EXPECT_EQ(down[1][0], 30 * scale);
    EXPECT_EQ(down[2][0], 60 * scale);
}

TEST_F(ResampledMapTest, AFinerGridGetsMoreDepthsThanTheMapHasLevels) {
    // A ramp of 4 levels across 4 samples, at 40 dots: every dot between two
    // samples' centres gets a depth of its own.
    int scaledMax = 0;
    const auto rows = resampled(elevationBytes(4, 1, 1, 3, {0, 1, 2, 3}), 40, 1, scaledMax);
    const std::set<int16_t> depths(rows[0].begin(), rows[0].end());
    EXPECT_GE(depths.size(), 30u);
    EXPECT_EQ(*depths.begin(), 0);
    EXPECT_EQ(*depths.rbegin(), scaledMax);
}

// A source that fails after `good` rows, as a damaged picture does.
struct FailingRows final : RowSource {
    int good;
    explicit FailingRows(int rows) : good(rows) { header = {2, 8, 1, 10}; }
    bool readRow(int16_t* row, int cells) override {
        for (int k = 0; k < std::min(cells, 2); ++k) row[k] = 5;
        return good-- > 0;
    }
};

TEST(ResampledMap, ASourceThatFailsFailsTheRowThatNeedsItsRow) {
    FailingRows source(3);
    ResampledMap map(source, 2, 8); // a dot row a map row
    std::vector<int16_t> row(2);
    // Dot row y blends map rows y and y + 1: the first three rows need four.
    for (int y = 0; y < 2; ++y) EXPECT_TRUE(map.nextRow(row.data())) << y;
    EXPECT_FALSE(map.nextRow(row.data()));
}

TEST_F(ResampledMapTest, ACoarserGridSkipsRowsAndSamplesAreClampedAsTheSynthesisClampsThem) {
    // 16-bit samples, one negative and one above maxValue; 4 rows to 2.
    std::vector<int> samples{-5, 20, 40, 60, 80, 100, 120, 900};
    int scaledMax = 0;
    const auto rows = resampled(elevationBytes(2, 4, 2, 200, samples), 2, 2, scaledMax);
    const int scale = 32767 / 200;
    // Dot rows at map rows 0.5 and 2.5: halfway between rows 0 and 1, 2 and 3.
    EXPECT_EQ(rows[0][0], (0 + 40) / 2 * scale);
    EXPECT_EQ(rows[0][1], (20 + 60) / 2 * scale);
    EXPECT_EQ(rows[1][0], (80 + 120) / 2 * scale);
    EXPECT_EQ(rows[1][1], (100 + 200) / 2 * scale);
}

} // namespace
} // namespace enginetest
