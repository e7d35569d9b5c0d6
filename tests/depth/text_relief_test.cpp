// The text relief: the same letters in the same font make the same relief
// (a letter twice is the same shape twice, and the words alike each time),
// another font another one; the letters' tops at 1 and the plane at 0 with
// the bevel's slope between, and cliffs without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "depth/text_relief.h"
#include "depth_fixture.h"

namespace {

using depthtest::DepthMap;
using depthtest::readAll;

HeightField relief(const std::string& text, const std::string& font, int width, int height,
                   double bevel = -1) {
    TextRequest request{text, font, bevel};
    HeightField field;
    std::string why;
    EXPECT_TRUE(makeTextRelief(request, width, height, field, why)) << why;
    return field;
}

// The columns of the field that hold ink, as runs [first, last].
std::vector<std::pair<int, int>> inkedColumns(const HeightField& field) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < field.width; ++x) {
        bool ink = false;
        for (int y = 0; y < field.height && !ink; ++y) ink = field.at(x, y) > 0;
        if (ink && (runs.empty() || runs.back().second != x - 1)) runs.push_back({x, x});
        if (ink) runs.back().second = x;
    }
    return runs;
}

TEST(DepthText, TheSameLetterIsTheSameShape) {
    // "I I": two strokes of one glyph, their columns the same heights.
    const HeightField field = relief("I I", "DejaVu Sans:bold", 600, 200);
    const auto runs = inkedColumns(field);
    ASSERT_EQ(runs.size(), 2u);
    const int wide = runs[0].second - runs[0].first + 1;
    ASSERT_NEAR(wide, runs[1].second - runs[1].first + 1, 1);
    // The glyph lands at its own fraction of a dot each time: a row's ink
    // across each copy (what a shift along the row keeps) is the same.
    for (int y = 0; y < field.height; ++y) {
        double first = 0, second = 0;
        for (int x = runs[0].first; x <= runs[0].second; ++x) first += field.at(x, y);
        for (int x = runs[1].first; x <= runs[1].second; ++x) second += field.at(x, y);
        ASSERT_NEAR(first, second, 0.05 * wide) << "row " << y;
    }
}

TEST(DepthText, SameWordsSameFontSameReliefAnotherFontAnother) {
    const HeightField sans = relief("Mirl 3D", "DejaVu Sans", 400, 120);
    EXPECT_EQ(relief("Mirl 3D", "DejaVu Sans", 400, 120).heights, sans.heights);
    EXPECT_NE(relief("Mirl 3D", "DejaVu Serif", 400, 120).heights, sans.heights);
    EXPECT_NE(relief("Mirl 3E", "DejaVu Sans", 400, 120).heights, sans.heights);
    // A font named by its file is the font fontconfig finds for its name.
    std::string file, why;
    int index = 0;
    ASSERT_TRUE(findFontFile("DejaVu Sans", file, index, why)) << why;
    EXPECT_EQ(relief("Mirl 3D", file, 400, 120).heights, sans.heights);
}

TEST(DepthText, BevelSlopesCliffsDoNot) {
    const HeightField bevelled = relief("O", "DejaVu Sans:bold", 300, 300, 12);
    const HeightField cliffs = relief("O", "DejaVu Sans:bold", 300, 300, 0);
    const auto between = [](const HeightField& f) {
        return std::count_if(f.heights.begin(), f.heights.end(),
                             [](float h) { return h > 0.05f && h < 0.95f; });
    };
    const auto tops = [](const HeightField& f) {
        return std::count(f.heights.begin(), f.heights.end(), 1.0f);
    };
    // Cliffs: only the anti-aliased edge dots are between plane and top.
    EXPECT_GT(between(bevelled), 5 * between(cliffs));
    EXPECT_GT(tops(cliffs), tops(bevelled));
    EXPECT_GT(tops(bevelled), 0);
    // The plane around the letter stays at 0: the corners.
    EXPECT_EQ(bevelled.at(0, 0), 0.0f);
    EXPECT_EQ(bevelled.at(299, 299), 0.0f);
    // Along a line from the outside in, the slope only rises till the top.
    const int y = 150;
    int x = 0;
    while (bevelled.at(x, y) == 0) ++x;
    for (; x + 1 < 300 && bevelled.at(x, y) < 1; ++x)
        EXPECT_LE(bevelled.at(x, y), bevelled.at(x + 1, y)) << x;
}

// The text fitted inside the margin, centred; with only the width given,
// the height follows the words' shape.
TEST(DepthText, FittedAndCentred) {
    const HeightField field = relief("WIDE", "DejaVu Sans", 500, 0);
    EXPECT_EQ(field.width, 500);
    EXPECT_GT(field.height, 50);
    EXPECT_LT(field.height, 250);
    const auto runs = inkedColumns(field);
    ASSERT_FALSE(runs.empty());
    EXPECT_NEAR(runs.front().first, 25, 2); // a twentieth of the width
    EXPECT_NEAR(499 - runs.back().second, 25, 2);
}

// Seen plainly, the text's depth rows are the relief itself.
TEST(DepthText, PlainRowsAreTheRelief) {
    DepthInput input{"", TextRequest{"Hi", "DejaVu Sans", -1}};
    DepthView view;
    view.width = 200;
    view.height = 100;
    std::string why;
    const std::unique_ptr<DepthRows> rows = openDepthRows(input, view, why);
    ASSERT_TRUE(rows) << why;
    const DepthMap map = readAll(*rows);
    const HeightField field = relief("Hi", "DejaVu Sans", 200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(map.at(x, y), static_cast<uint16_t>(std::lround(field.at(x, y) * 65535)));
    // Turned, it is rendered at the same size.
    view.rotateDegrees = {0, 20, 0};
    const std::unique_ptr<DepthRows> turned = openDepthRows(input, view, why);
    ASSERT_TRUE(turned) << why;
    EXPECT_EQ(turned->header.width, 200);
    EXPECT_EQ(turned->header.length, 100);
}

TEST(DepthText, NothingToShowIsRefused) {
    HeightField field;
    std::string why;
    EXPECT_FALSE(makeTextRelief({"   ", "DejaVu Sans", -1}, 100, 100, field, why));
    EXPECT_NE(why.find("no letters"), std::string::npos) << why;
    EXPECT_FALSE(makeTextRelief({"A", "/no/such/font.ttf", -1}, 100, 100, field, why));
    EXPECT_NE(why.find("cannot read the font"), std::string::npos) << why;
}

} // namespace
