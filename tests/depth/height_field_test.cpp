// A depth picture taken as a surface: seen plainly it is the picture
// itself; turned half round about z its raised corner is the opposite one;
// tilted back about x its top rows come nearer than its bottom ones.
#include <gtest/gtest.h>

#include "depth_fixture.h"
#include "support/png_fixture.h"
#include "support/scratch_directory.h"

namespace {

using depthtest::DepthMap;
using depthtest::readAll;

constexpr int wide = 120, high = 80;

// A plane with a raised block in its top-left quarter.
pngfixture::PngPicture cornerBlock() {
    std::vector<unsigned> values;
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x) values.push_back(x < wide / 2 && y < high / 2 ? 200u : 0u);
    return {wide, high, PNG_COLOR_TYPE_GRAY, 8, false, values};
}

DepthMap turned(const std::array<double, 3>& degrees) {
    DepthView view;
    view.rotateDegrees = degrees;
    std::string why;
    const std::unique_ptr<DepthRows> rows = openDepthRows({"block.png", std::nullopt}, view, why);
    EXPECT_TRUE(rows) << why;
    return rows ? readAll(*rows) : DepthMap{};
}

class DepthHeightField : public ::testing::Test {
  protected:
    ScratchDirectory scratch{"mirl-depth-field"};
    void SetUp() override { pngfixture::writePng("block.png", cornerBlock()); }
};

TEST_F(DepthHeightField, PlainlySeenItIsThePicture) {
    const DepthMap plain = turned({0, 0, 0});
    ASSERT_EQ(plain.width, wide);
    ASSERT_EQ(plain.height, high);
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x)
            ASSERT_EQ(plain.at(x, y),
                      x < wide / 2 && y < high / 2 ? 200 * 257 : 0) // 255 x 257 = 65535
                << x << "," << y;
}

TEST_F(DepthHeightField, HalfATurnAboutZPutsTheBlockInTheOppositeCorner) {
    const DepthMap half = turned({0, 0, 180});
    ASSERT_GT(half.width, 0);
    const auto mean = [&](int x0, int y0) {
        double sum = 0;
        for (int y = y0 + 5; y < y0 + half.height / 2 - 5; ++y)
            for (int x = x0 + 5; x < x0 + half.width / 2 - 5; ++x) sum += half.at(x, y);
        return sum / ((half.width / 2 - 10) * (half.height / 2 - 10)) / 65535;
    };
    EXPECT_GT(mean(half.width / 2, half.height / 2), 0.99); // bottom right: the block
    EXPECT_LT(mean(0, 0), 0.01);
    EXPECT_LT(mean(half.width / 2, 0), 0.01);
}

TEST_F(DepthHeightField, TiltedBackTheTopComesNearer) {
    const DepthMap tilted = turned({30, 0, 0});
    ASSERT_GT(tilted.height, 10);
    // Down the plane's right half (no block), each row a little farther.
    const int x = tilted.width * 3 / 4;
    for (int y = 2; y + 3 < tilted.height; ++y)
        EXPECT_GT(tilted.at(x, y), tilted.at(x, y + 1)) << y;
}

} // namespace
