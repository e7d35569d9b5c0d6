// The stereogram synthesis and plotting on the in-memory displays.
#include <set>

#include "engine/classic_row.h"
#include "engine/random_generator.h"
#include "engine_fixture.h"
#include "stereogram_model.h"

namespace enginetest {
namespace {

constexpr int svga256 = svga256DriverNumber;
constexpr int svga16 = svga16DriverNumber;
constexpr int herc = hercDriverNumber;
constexpr int background = 200; // painted before a plot: what it leaves shows

using StereogramTest = EngineTest;

// Copies the matching entries in log order, so element 0 is the earliest such call, and gives an
// empty vector when the operation was not called. Tests that loop over cases call reset() before
// each plot; their exact counts rely on the log holding one plot's calls.
std::vector<GraphicsCall> callsNamed(const char* operation) {
    std::vector<GraphicsCall> calls;
    for (const GraphicsCall& call : graphicsCallLog())
        if (call.operation == operation) calls.push_back(call);
    return calls;
}

// Expects the frame's rows y0.. and columns x0.. to hold the model's colours.
void expectPicture(const std::vector<std::vector<int>>& model, int x0, int y0) {
    // The frame is compared after the plot has finished. x0 and y0 are where the picture's first
    // column and row land on the device, so they must already include the centring and the rows by
    // which the bars push the picture down.
    const FrameBuffer& frame = lastDisplayFrame();
    int wrong = 0;
    for (std::size_t y = 0; y < model.size(); ++y)
        for (std::size_t x = 0; x < model[y].size(); ++x) {
            const int px = x0 + static_cast<int>(x), py = y0 + static_cast<int>(y);
            // A model pixel outside the device has nothing to be compared with and is passed over.
            if (px >= frame.width || py >= frame.height) continue;
            // The model holds ints and the frame bytes, so the model's colour is cut to a byte
            // first. The count goes up only for a differing pixel, and the order of the && keeps
            // it going after the fifth message: a wholly wrong picture reports five pixels, and
            // the check below gives the full number.
            if (frame.at(px, py) != static_cast<uint8_t>(model[y][x]) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << px << "," << py << " is " << int(frame.at(px, py))
                              << ", expected " << (model[y][x] & 0xFF);
        }
    EXPECT_EQ(wrong, 0);
}

// The smallest rectangle of pixels that differ from `colour`.
struct Extent {
    // Starts inside out, so the first differing pixel sets all four sides. If no pixel differs,
    // right and bottom stay -1, which the refusal tests use to show that nothing was drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// yFrom leaves out the rows above it, so that the picture can be measured without the bars drawn
// over it.
Extent extentOfNot(int colour, int yFrom = 0) {
    const FrameBuffer& frame = lastDisplayFrame();
    Extent e;
    for (int y = yFrom; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.at(x, y) != colour) {
                // The four bounds are inclusive: a picture of 320 columns from x = 160 gives left
                // 160 and right 479.
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

// --- The generator ----------------------------------------------------------

TEST(RandomGenerator, FollowsTheLinearCongruentialSequence) {
    // By the model's rule, seed 1 becomes the state 1 * 22695477 + 1 = 22695478, and bits 16 to 30
    // of that are 346.
    seedGenerator(1);
    EXPECT_EQ(nextRandom(), 346);
    EXPECT_EQ(nextRandom(), 130);
    EXPECT_EQ(nextRandom(), 10982);
    EXPECT_EQ(nextRandom(), 1090);
    // Seed 0 becomes the state 1, whose upper bits are 0. From there the sequence is that of seed
    // 1, so 346 comes second.
    seedGenerator(0);
    EXPECT_EQ(nextRandom(), 0);
    EXPECT_EQ(nextRandom(), 346);
}

// --- The rotation ---------------------------------------------------------

TEST(CentreDepthRow, RotatesTheRowRightByHalfAPattern) {
    // `before` is laid at the start of an otherwise zero buffer, and as many cells as `after`
    // holds are compared. `after` may be longer than `width`, because the rotation also writes the
    // `half` cells past the row.
    struct Case {
        std::vector<int16_t> before;
        int16_t width, half;
        std::vector<int16_t> after;
    };
    // With width 6 and half 2 the samples move two cells right into cells 2 to 7, then cells 6 and
    // 7 (5 and 6) are repeated in cells 0 and 1. In the last case cells 3 and 4 receive 1 and 2,
    // and the front takes cells 2 to 4, which are 9, 1, 2.
    const Case cases[] = {
        // The last `half` samples come round to the front.
        {{1, 2, 3, 4, 5, 6, 0, 0}, 6, 2, {5, 6, 1, 2, 3, 4, 5, 6}},
        {{1, 2, 3, 0}, 3, 1, {3, 1, 2, 3}},
        {{1, 2, 3}, 3, 0, {1, 2, 3}},
        // Half a pattern beyond the row: the leftover cell 2 comes round too.
        {{1, 2, 9, 0, 0}, 2, 3, {9, 1, 2, 1, 2}},
    };
    for (const Case& c : cases) {
        // The row has the full buffer size, not the size of the case: centreDepthRow is given no
        // length and writes beyond `width`.
        std::vector<int16_t> row(rowBufferCells, 0);
        std::copy(c.before.begin(), c.before.end(), row.begin());
        centreDepthRow(row.data(), c.width, c.half);
        EXPECT_EQ(std::vector<int16_t>(row.begin(), row.begin() + c.after.size()), c.after)
            << "width " << c.width << " half " << c.half;
    }
}

// The first call has a width beyond the buffer's end, the second a half as large as the width.
// Since the whole buffer holds 7, moving cells about inside it cannot change the last one, while a
// different value brought in from outside would show there.
TEST(CentreDepthRow, StaysInsideTheBufferForAnyWidth) {
    std::vector<int16_t> row(rowBufferCells, 7);
    centreDepthRow(row.data(), 32767, 4000);
    centreDepthRow(row.data(), 16000, 16000);
    EXPECT_EQ(row[rowBufferCells - 1], 7);
}

// --- The synthesis -----------------------------------------------------------

// Cell by cell as the rule states it: the elevation clamped to 0..maxValue,
// the shift its product with the maximum elevation divided by maxValue, the
// source kept inside the buffer; a cell that is its own source keeps the
// clamped elevation.
void synthesiseByDivision(std::vector<int16_t>& row, int end, int start, int maxElevation,
                          int maxValue) {
    // The cells are converted in place from left to right, and that order is part of the rule: a
    // source left of i already holds a colour, a source right of it still holds a raw elevation.
    // Cells before `start` are the random strip and stay as they are. The two bounds keep i inside
    // the buffer, and a start past the end converts nothing.
    for (int i = std::max(start, 0); i < std::min(end, rowBufferCells); ++i) {
        const int64_t e = std::clamp<int64_t>(row[i], 0, maxValue);
        // The product comes before the division, which drops the fraction: elevation 100 with
        // maximum elevation 40 and maxValue 255 gives 4000 / 255 = 15. With start 128, cell 200
        // then copies cell 200 - 128 + 15 = 87.
        const int64_t shift = e * maxElevation / maxValue;
        const int64_t source = std::min<int64_t>(i - start + shift, rowBufferCells - 1);
        // A cell is its own source when the shift equals `start`, unless the limit at the buffer's
        // end decides it. It must then get the clamped value, because the raw cell may still be
        // negative or above maxValue.
        row[i] = source == i ? static_cast<int16_t>(e) : row[static_cast<std::size_t>(source)];
    }
}

TEST(SynthesiseRow, GivesTheShiftsOfTheDivisionForEveryScale) {
    struct Case {
        int maxValue, maxElevation, start, end;
    };
    // Scales from 1 to 32767 either way, shifts of many cells per step of
    // elevation, sources past the buffer's end, the same scale again after
    // others, a start of 0 and one past the end, shifts of the whole pattern
    // (cells their own source).
    const Case cases[] = {
        {255, 40, 128, 1024},   {1, 0, 40, 16000},       {1, 8000, 64, 16000},
        {3, 8000, 100, 16000},  {1000, 13, 40, 15990},   {32767, 8000, 8000, 16000},
        {32767, 1, 33, 500},    {7, 32767, 20, 16000},   {255, 40, 128, 1024},
        {30000, 20, 0, 16000},  {200, 33, 16001, 16000}, {2, 1, 1, 16000},
        {255, 128, 128, 16000}, {9, 0, 0, 16000},
    };
    // A fixed start makes a failure repeatable. The state is not set back between cases, so the
    // two cases of 255 and 40 run on different rows.
    uint32_t state = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxValue " << c.maxValue << " maxElevation "
                                        << c.maxElevation << " start " << c.start);
        // Cells of every kind: in range, negative, above maxValue.
        std::vector<int16_t> row(rowBufferCells);
        for (int16_t& cell : row) {
            state = state * 1103515245u + 12345u;
            const int pick = static_cast<int>(state >> 8);
            // About one cell in eight is drawn from the whole 16-bit range, negative values
            // included. The others lie in 0..maxValue + 1, so that the first value above the limit
            // turns up as well as those within it.
            cell = static_cast<int16_t>(pick % 8 == 0 ? pick % 65536 - 32768
                                                      : pick % (c.maxValue + 2));
        }
        std::vector<int16_t> expected = row;
        synthesiseByDivision(expected, c.end, c.start, c.maxElevation, c.maxValue);
        // synthesiseRow has no argument for maxValue; it goes by the global header, which
        // therefore must be set before the call.
        elevationHeader.maxValue = static_cast<int16_t>(c.maxValue);
        synthesiseRow(row.data(), static_cast<int16_t>(c.end), static_cast<int16_t>(c.start),
                      static_cast<int16_t>(c.maxElevation));
        // The whole buffer is compared, so a write before `start` or from `end` on fails the test
        // as much as a wrong shift does.
        EXPECT_EQ(row, expected);
    }
}

// --- Geometry ---------------------------------------------------------------

TEST_F(StereogramTest, WorkedGeometryOfA320By200FileOnA640By480Display) {
    openDisplay(svga256, 2);
    paintBackground(background);
    const auto map = makeMap(320, 200, [](int x, int y) { return (x * y) % 50; });
    const auto outcome = plotFile(elevationBytes(320, 200, 1, 255, map), 40, 10);
    EXPECT_EQ(outcome.result, 1);
    // The 8 bytes of the header and one byte a sample have been read, and nothing beyond.
    EXPECT_EQ(outcome.position, 8 + 320 * 200);

    // The bar unit h is 640 / 200 = 3. The picture's corner is (640 - 320) / 2 = 160 across and
    // (480 - 200) / 2 = 140 down. The bars stand half a pattern, 20, either side of the centre
    // 320, at 300 and 340, and reach 3 to the left and right and 2 * 3 down.
    const auto bars = callsNamed("bar");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ((std::vector<int>{bars[0].a, bars[0].b, bars[0].c, bars[0].d}),
              (std::vector<int>{297, 140, 303, 146}));
    EXPECT_EQ((std::vector<int>{bars[1].a, bars[1].b, bars[1].c, bars[1].d}),
              (std::vector<int>{337, 140, 343, 146}));
    const auto fills = callsNamed("setfillstyle");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].a, SOLID_FILL);
    EXPECT_EQ(fills[0].b, 15);

    // Above the picture only the bars; the picture fills x 160..479, y 146..345.
    const FrameBuffer& frame = lastDisplayFrame();
    // Row 146 is not looked at here: the bars' last row is also the picture's first, and the
    // picture is drawn over it.
    for (int y = 140; y <= 145; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool onBar = (x >= 297 && x <= 303) || (x >= 337 && x <= 343);
            ASSERT_EQ(frame.at(x, y), onBar ? 15 : background) << x << "," << y;
        }
    const Extent picture = extentOfNot(background, 146);
    EXPECT_EQ(picture.left, 160);
    EXPECT_EQ(picture.right, 479);
    EXPECT_EQ(picture.top, 146);
    EXPECT_EQ(picture.bottom, 345);
    const Extent all = extentOfNot(background);
    EXPECT_EQ(all.top, 140);
}

TEST_F(StereogramTest, PictureMatchesTheStereogramRulesForBothSampleWidths) {
    struct Case {
        int dataSize, patternWidth, maxElevation, maxValue, maxColors;
        uint32_t seed;
    };
    // The third and fifth cases have a maximum elevation equal to the pattern, so samples at
    // maxValue keep their elevation as colour. In the fourth, 30000 * 20 = 600000 goes beyond 16
    // bits before it is divided. A pattern of 1 has a half of 0, so its depth row is not turned.
    const Case cases[] = {
        {1, 40, 10, 255, 16, 7},   {2, 40, 13, 1000, 256, 32767}, {1, 33, 33, 200, 256, 5},
        {2, 64, 20, 30000, 3, 12}, {1, 1, 1, 100, 256, 99},       {3, 17, 9, 60, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dataSize " << c.dataSize << " pw " << c.patternWidth);
        reset();
        openDisplay(svga256, 0); // 320 x 200: h = 1
        plotSettings.maxColors = static_cast<int16_t>(c.maxColors);
        const int width = 300, length = 190;
        // The remainder keeps the samples in 0..maxValue, which the model requires. Zeroing the
        // columns that are multiples of 5 makes the depth jump there instead of running in smooth
        // ramps.
        const auto map = makeMap(width, length, [&](int x, int y) {
            return (x * 7 + y * 3) % (c.maxValue + 1) * (x % 5 != 0);
        });
        const auto outcome = plotFile(elevationBytes(width, length, c.dataSize, c.maxValue, map),
                                      static_cast<int16_t>(c.patternWidth),
                                      static_cast<int16_t>(c.maxElevation), c.seed);
        EXPECT_EQ(outcome.result, 1);
        const int step = c.maxColors == 2 ? 15 : 1;
        // Both sides start from the same seed, and the model draws patternWidth numbers a row from
        // left to right; the engine must take its numbers in that order to match. The corner is
        // (320 - 300) / 2 = 10 across and (200 - 190) / 2 = 5 down, plus two rows for the bars.
        expectPicture(modelPicture(map, width, length, width, c.patternWidth, c.maxElevation,
                                   c.maxValue, c.maxColors, step, c.seed),
                      10, 5 + 2);
    }
}

TEST_F(StereogramTest, ColourStepFollowsTheColourCountOfTheDevice) {
    struct Case {
        int driver, mode, maxColors;
        std::set<int> colours;
        int barColour;
    };
    // With two colours the strip uses 0 and 15 on the displays of 16 and 256 colours but 0 and 1
    // on Hercules; with three it uses 0, 1 and 2. The bars take the step between neighbouring
    // colours as their own colour.
    const Case cases[] = {
        {svga256, 0, 2, {0, 15}, 15},  {svga16, 0, 2, {0, 15}, 15},  {herc, 0, 2, {0, 1}, 1},
        {svga256, 0, 3, {0, 1, 2}, 1}, {svga16, 0, 3, {0, 1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver << " colours " << c.maxColors);
        reset();
        openDisplay(c.driver, c.mode);
        plotSettings.maxColors = static_cast<int16_t>(c.maxColors);
        // A flat map at elevation 0 repeats the random strip, so no elevation can appear among the
        // colours collected below.
        const auto map = makeMap(200, 100, [](int, int) { return 0; });
        plotFile(elevationBytes(200, 100, 1, 255, map), 50, 0, 3);
        const auto fills = callsNamed("setfillstyle");
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].b, c.barColour);
        std::set<int> seen;
        const FrameBuffer& frame = lastDisplayFrame();
        // The corner is worked out from the open device, since the drivers need not share one
        // size. The doubled h is the number of rows the bars push the picture down, 2 on a device
        // 320 wide.
        const int x0 = (getmaxx() + 1 - 200) / 2, y0 = (getmaxy() + 1 - 100) / 2;
        const int h2 = 2 * ((getmaxx() + 1) / 200);
        for (int y = y0 + h2; y < y0 + h2 + 100; ++y)
            for (int x = x0; x < x0 + 200; ++x) seen.insert(frame.at(x, y));
        // Equality of the sets asks for both things: no other colour appears, and each expected
        // one turns up at least once.
        EXPECT_EQ(seen, c.colours);
    }
}

TEST_F(StereogramTest, ZeroElevationRepeatsTheRandomStripEveryPatternWidth) {
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    const auto map = makeMap(320, 4, [](int, int) { return 0; });
    plotFile(elevationBytes(320, 4, 1, 255, map), 37, 12, 4);
    const FrameBuffer& frame = lastDisplayFrame();
    // (200 - 4) / 2 = 98 is the centred top, and the bars add 2 * (320 / 200) = 2.
    const int y0 = 98 + 2;
    for (int y = y0; y < y0 + 4; ++y)
        for (int x = 37; x < 320; ++x) ASSERT_EQ(frame.at(x, y), frame.at(x - 37, y)) << x;
    // Each row draws a strip of its own.
    int same = 0;
    // Two independent strips in 256 colours may agree in a few of the 37 columns by chance, hence
    // a limit rather than 0. The seed is fixed, so the count is the same on each run.
    for (int x = 0; x < 37; ++x) same += frame.at(x, y0) == frame.at(x, y0 + 1);
    EXPECT_LT(same, 10);
}

TEST_F(StereogramTest, ShiftOfAWholePatternKeepsTheElevationAsTheColour) {
    // A sample above maxValue is clamped for its colour as for its shift.
    for (const int sample : {77, 200}) {
        SCOPED_TRACE(sample);
        reset();
        openDisplay(svga256, 0);
        plotSettings.maxColors = 256;
        // Clamped to 77, either sample gives the shift 77 * 10 / 77 = 10, the whole pattern. A 200
        // that was not clamped would shift by 25 and copy a cell further right.
        const auto map = makeMap(320, 3, [sample](int, int) { return sample; });
        plotFile(elevationBytes(320, 3, 1, 77, map), 10, 10, 1);
        const FrameBuffer& frame = lastDisplayFrame();
        for (int x = 10; x < 320; ++x) ASSERT_EQ(frame.at(x, 98 + 2), 77) << x;
    }
}

TEST_F(StereogramTest, ShiftBeyondThePatternCopiesTheNotYetConvertedCell) {
    // pattern 10, maximum elevation 20: the source lies 10 cells to the right.
    // The rotation fills cells up to width + 4; past that lie the buffer's
    // zeros (cleared by the fixture), the content the copy then takes.
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    // The shift is 100 * 20 / 100 = 20, so column x copies cell x - 10 + 20. Column 54 takes cell
    // 64, the last one the rotation filled; columns 55 to 59 take zeros.
    const auto map = makeMap(60, 2, [](int, int) { return 100; });
    plotFile(elevationBytes(60, 2, 1, 100, map), 10, 20, 1);
    const FrameBuffer& frame = lastDisplayFrame();
    const int x0 = (320 - 60) / 2, y0 = (200 - 2) / 2 + 2;
    for (int row = 0; row < 2; ++row)
        for (int x = 10; x < 60; ++x)
            ASSERT_EQ(frame.at(x0 + x, y0 + row), x + 10 <= 64 ? 100 : 0) << x;
}

TEST_F(StereogramTest, ElevationsOutsideTheRangeAreClampedBeforeScaling) {
    // Negative 16-bit samples act as 0, samples above maxValue as maxValue:
    // with the maximum elevation below the pattern width, the picture is the
    // one of the clamped map.
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    const int width = 300, length = 20;
    const auto wild = makeMap(width, length, [](int x, int y) {
        const int v = (x * 13 + y * 7) % 400 - 100;
        // The lowest and highest 16-bit values stand next to ordinary ones; v itself runs from
        // -100 to 299 and so leaves 0..250 on both sides too.
        return x % 9 == 0 ? -32768 : (x % 11 == 0 ? 32767 : v);
    });
    std::vector<int> clamped(wild);
    for (int& v : clamped) v = std::clamp(v, 0, 250);
    plotFile(elevationBytes(width, length, 2, 250, wild), 40, 30, 8);
    // The pixels are copied out here, because the next openDisplay and plot replace the last
    // frame.
    const FramePixels wildFrame = lastDisplayFrame().pixels;
    reset();
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    plotFile(elevationBytes(width, length, 2, 250, clamped), 40, 30, 8);
    EXPECT_EQ(lastDisplayFrame().pixels, wildFrame);
}

// Cross-eyed, the depth is turned inside out: the picture of the map is the
// one of the inverted map (each v becoming maxValue - v, after the clamp).
TEST_F(StereogramTest, CrossEyedDrawsThePictureOfTheInvertedMap) {
    const int width = 300, length = 20, maxValue = 250;
    const auto map = makeMap(width, length, [](int x, int y) {
        const int v = (x * 13 + y * 7) % 400 - 100; // some outside 0..250
        return x % 9 == 0 ? -32768 : v;
    });
    std::vector<int> inverted(map);
    // The clamp comes before the inversion: 30 becomes 220, -32768 becomes 250 and 299 becomes 0.
    // Inverting first would turn -32768 into 33018, beyond 16 bits.
    for (int& v : inverted) v = maxValue - std::clamp(v, 0, maxValue);
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    plotFile(elevationBytes(width, length, 2, maxValue, inverted), 40, 30, 8);
    const FramePixels invertedFrame = lastDisplayFrame().pixels;
    reset();
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    // This plot is put together by hand because the recipe needs its crossEyed flag set. The
    // header is read first: it leaves the file at the samples, and settingsRecipe is given no
    // maxValue of its own. The seed must be the 8 of the first plot.
    writeFile("plot.raw", elevationBytes(width, length, 2, maxValue, map));
    FILE* file = dos::fopen("plot.raw", "rb");
    ASSERT_NE(file, nullptr);
    readElevationHeader(file, &elevationHeader);
    FileRows rows(file, elevationHeader);
    PlotRecipe recipe = settingsRecipe(40, 30);
    recipe.crossEyed = true;
    seedGenerator(8);
    EXPECT_EQ(plotStereogramRows(rows, recipe), 1);
    dos::fclose(file);
    EXPECT_EQ(lastDisplayFrame().pixels, invertedFrame);
}

TEST_F(StereogramTest, MissingEightBitSamplesActAsZeroElevation) {
    // The file ends halfway through its second row: the rest reads as -1.
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    // The header announces 4 rows, but the samples are one full row and then 50 bytes of the next.
    auto bytes = elevationBytes(100, 4, 1, 255, makeMap(100, 1, [](int x, int) { return x; }));
    bytes.insert(bytes.end(), 50, 9);
    plotFile(bytes, 20, 10, 2);
    const FrameBuffer& frame = lastDisplayFrame();
    const int x0 = 110, y0 = 98 + 2;
    // Rows 2 and 3 are missing altogether. At elevation 0 they repeat their own random strip every
    // 20 columns, so each dot equals the one a pattern to its left.
    for (int row = 2; row < 4; ++row)
        for (int x = 20; x < 100; ++x)
            ASSERT_EQ(frame.at(x0 + x, y0 + row), frame.at(x0 + x - 20, y0 + row)) << x;
}

TEST_F(StereogramTest, PatternAsWideAsTheRowGivesRandomColoursOnly) {
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    const auto map = makeMap(30, 5, [](int x, int) { return x; });
    // The pattern of 40 is wider than the 30 columns, so no column gets as far as copying another
    // and the samples do not affect the picture.
    plotFile(elevationBytes(30, 5, 1, 29, map), 40, 40, 11);
    // Every row still draws all 40 numbers; the first 30 are seen.
    expectPicture(modelPicture(map, 30, 5, 30, 40, 40, 29, 256, 1, 11), 145, 97 + 2);
}

TEST_F(StereogramTest, PatternWidthZeroDrawsTheElevationsThemselves) {
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    // The largest value is 49 * 5 + 5 = 250, which fits a pixel's byte unchanged. With pattern and
    // elevation 0 the shift is 0 and start is 0, so each cell is its own source.
    const auto map = makeMap(50, 6, [](int x, int y) { return x * 5 + y; });
    plotFile(elevationBytes(50, 6, 1, 255, map), 0, 0, 11);
    const FrameBuffer& frame = lastDisplayFrame();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(frame.at(135 + x, 97 + 2 + y), x * 5 + y);
    // With no pattern width both bars stand on the centre, 135 + 25 = 160, and begin one pixel
    // left of it.
    EXPECT_EQ(callsNamed("bar")[0].a, 135 + 25 - 1);
}

TEST_F(StereogramTest, BarsAreCentredOnTheFilesFullWidth) {
    // An odd width: the centre drops the half sample. The bars follow the
    // file's width even where the device cuts the picture.
    struct Case {
        int width, patternWidth, left;
    };
    // For 301 the corner is (320 - 301) / 2 = 9 and half the width 150; less half a pattern and h
    // = 1 that gives 138. A file of 1001 starts at x = 0, and its bars at 449 and 549 lie off the
    // device. They are still found, because the log holds the calls rather than the pixels.
    const Case cases[] = {{301, 40, 9 + 150 - 20 - 1}, {1001, 100, 500 - 50 - 1}};
    for (const Case& c : cases) {
        reset();
        openDisplay(svga256, 0);
        const auto map = makeMap(c.width, 2, [](int, int) { return 0; });
        plotFile(elevationBytes(c.width, 2, 1, 255, map), static_cast<int16_t>(c.patternWidth), 0);
        const auto bars = callsNamed("bar");
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].a, c.left) << c.width;
        EXPECT_EQ(bars[1].a, c.left + c.patternWidth) << c.width;
    }
}

TEST_F(StereogramTest, DeviceNarrowerThan200PixelsGivesSinglePixelBars) {
    static TestDisplay narrow("NARROW", 150, 100, 16);
    openTestDisplay(narrow);
    const auto map = makeMap(100, 50, [](int, int) { return 0; });
    plotFile(elevationBytes(100, 50, 1, 255, map), 20, 0, 1);
    // 150 / 200 is 0, so h is 0 and each bar shrinks to one dot. The picture is then not pushed
    // down and covers row 25 as well, so the bars are checked in the call log and not in the
    // frame.
    const auto bars = callsNamed("bar");
    ASSERT_EQ(bars.size(), 2u);
    // centre 25 + 50 = 75, half a pattern 10 either side, height 0.
    EXPECT_EQ((std::vector<int>{bars[0].a, bars[0].b, bars[0].c, bars[0].d}),
              (std::vector<int>{65, 25, 65, 25}));
    EXPECT_EQ((std::vector<int>{bars[1].a, bars[1].b, bars[1].c, bars[1].d}),
              (std::vector<int>{85, 25, 85, 25}));
}

TEST_F(StereogramTest, FileTallerThanTheDeviceIsCutAndTheRestIsNotRead) {
    openDisplay(svga256, 0);
    paintBackground(background);
    const auto map = makeMap(320, 250, [](int, int) { return 3; });
    const auto outcome = plotFile(elevationBytes(320, 250, 1, 255, map), 30, 5);
    // 200 of the 250 rows are read, as many as the device has, including the two that the bars
    // push off its lower edge.
    EXPECT_EQ(outcome.position, 8 + 320 * 200);
    // No vertical centring; the bars push the picture down by 2 rows, the
    // last two rows fall off the device.
    const FrameBuffer& frame = lastDisplayFrame();
    for (int x = 0; x < 320; ++x) EXPECT_NE(frame.at(x, 199), background);
    EXPECT_EQ(callsNamed("bar")[0].b, 0);
}

TEST_F(StereogramTest, FileWiderThanTheRowBufferIsCutAndStaysInStep) {
    // 16,000 samples plus half a pattern of 100 do not fit the buffer.
    openDisplay(svga256, 4); // 1024 x 768
    plotSettings.maxColors = 256;
    const int width = 16000, length = 3;
    // The rows differ by their y * 3, so a row read from the wrong place in the file would not
    // match the model.
    const auto map = makeMap(width, length, [](int x, int y) { return (x + y * 3) % 200; });
    const auto outcome = plotFile(elevationBytes(width, length, 2, 255, map), 100, 40, 21);
    EXPECT_EQ(outcome.result, 1);
    // The samples the buffer has no room for are still passed over, 2 bytes each. Otherwise the
    // second row would begin in the tail of the first.
    EXPECT_EQ(outcome.position, 8 + 2L * width * length);
    // 1024 columns are modelled, the part of the row the device shows. h is 1024 / 200 = 5, so the
    // picture starts 10 rows below its centred top.
    expectPicture(modelPicture(map, width, length, 1024, 100, 40, 255, 256, 1, 21), 0,
                  (768 - 3) / 2 + 10);
}

// --- Keys and the progress line ---------------------------------------------

TEST_F(StereogramTest, EscStopsThePlotAfterTheRowThatFollows) {
    openDisplay(svga256, 0);
    paintBackground(background);
    const auto map = makeMap(100, 20, [](int, int) { return 0; });
    // Invisible to the looks before rows 0, 1 and 2: seen before row 3.
    headless::pushKeyCode(keyEsc, 3);
    const auto outcome = plotFile(elevationBytes(100, 20, 1, 255, map), 10, 0);
    // Stopping with Esc still counts as a plot: the result is 1, unlike a refusal's 0. The key is
    // left in lastKey for the caller to tell the two endings apart.
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(lastKey, keyEsc);
    // Esc is seen before row 3, yet that row is still read and drawn: rows 0 to 3, four in all, at
    // 92 to 95 on the device.
    EXPECT_EQ(outcome.position, 8 + 100 * 4);
    const Extent drawn = extentOfNot(background, 90 + 2);
    EXPECT_EQ(drawn.top, 92);
    EXPECT_EQ(drawn.bottom, 95);
}

TEST_F(StereogramTest, OtherKeysAreSwallowedAndThePlotGoesOn) {
    openDisplay(svga256, 0);
    const auto map = makeMap(100, 20, [](int, int) { return 0; });
    headless::pushKeyCode('a', 2);
    headless::pushKeyCode(keyF1, 4);
    const auto outcome = plotFile(elevationBytes(100, 20, 1, 255, map), 10, 0);
    EXPECT_EQ(outcome.position, 8 + 100 * 20);
    // Both keys must have been taken from the queue during the plot, and lastKey keeps the later
    // of them.
    EXPECT_EQ(headless::pendingKeys(), 0u);
    EXPECT_EQ(lastKey, keyF1);
}

TEST_F(StereogramTest, PrinterPlotShowsTheScanningLineAndClearsItAfter) {
    static TestDisplay page("TESTPAGE", 400, 300, 2);
    openTestDisplay(page);
    isPrinter = 1;
    putText(1, 25, attrReverse, "an old message that the plot clears first");
    std::vector<std::string> lines;
    page.onPixel = [&](int x, int y) {
        // The picture is 200 wide on a page of 400, so x = 100 is its first column. The bars,
        // around x = 190 and 210, do not touch it, and the line is therefore caught once a row
        // while that row is being drawn.
        if (x == 100) lines.push_back(headless::rowText(25)); // one pixel of each row
        (void)y;
    };
    const auto map = makeMap(200, 10, [](int, int) { return 0; });
    plotFile(elevationBytes(200, 10, 1, 255, map), 20, 0);
    // The page is static and outlives the test, while the hook refers to a local vector; it must
    // be removed before that vector is gone.
    page.onPixel = nullptr;
    ASSERT_FALSE(lines.empty());
    // These are 38 characters. Comparing the full 80 columns also shows that nothing of the longer
    // old message is left behind them.
    const std::string first = "Scanning line 0, <ESC> to abort...    ";
    EXPECT_EQ(lines.front(), first + std::string(80 - first.size(), ' '));
    const std::string last = "Scanning line 9, <ESC> to abort...    ";
    EXPECT_EQ(lines.back().substr(0, last.size()), last);
    EXPECT_EQ(headless::rowText(25), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(headless::attributeAt(col, 25), attrNormal);
}

TEST_F(StereogramTest, ScanningLineIsWrittenInTheBrightAttribute) {
    static TestDisplay page("TESTPAGE2", 400, 300, 2);
    openTestDisplay(page);
    isPrinter = 1;
    std::vector<uint8_t> attributes;
    page.onPixel = [&](int x, int) {
        // The attributes are taken at the first picture row and kept; without the empty() test the
        // second row would append another 80.
        if (x == 100 && attributes.empty())
            for (int col = 1; col <= 80; ++col)
                attributes.push_back(headless::attributeAt(col, 25));
    };
    plotFile(elevationBytes(200, 2, 1, 255, makeMap(200, 2, [](int, int) { return 0; })), 20, 0);
    page.onPixel = nullptr;
    ASSERT_EQ(attributes.size(), 80u);
    // The text with its trailing blanks takes 38 columns. Those are bright, and the rest of the
    // line keeps the normal attribute.
    for (int col = 0; col < 38; ++col) EXPECT_EQ(attributes[col], attrBright) << col;
    for (int col = 38; col < 80; ++col) EXPECT_EQ(attributes[col], attrNormal) << col;
}

TEST_F(StereogramTest, DisplayPlotLeavesTheMessageLineAlone) {
    openDisplay(svga256, 0);
    putText(1, 25, attrReverse, "kept");
    plotFile(elevationBytes(20, 2, 1, 255, makeMap(20, 2, [](int, int) { return 0; })), 4, 0);
    EXPECT_EQ(headless::textAt(1, 25, 4), "kept");
}

// --- The same seed, the same picture -----------------------------------------

uint64_t fnv1a(const FramePixels& bytes) {
    // Each byte is mixed in before the multiplication, so the hash depends on the order of the
    // pixels and not just on their values. The product wraps at 64 bits, which is defined for
    // unsigned numbers.
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

TEST_F(StereogramTest, SameFileSettingsAndSeedGiveTheSameFrameEveryRun) {
    // A dome of height 100 at the centre that falls to 0 about 63 dots away; the max keeps the
    // ground around it from going negative.
    const auto map = makeMap(320, 200, [](int x, int y) {
        const int dx = x - 160, dy = y - 100;
        return std::max(0, 100 - (dx * dx + dy * dy) / 40);
    });
    const auto bytes = elevationBytes(320, 200, 1, 100, map);
    std::vector<uint64_t> hashes;
    for (int run = 0; run < 2; ++run) {
        reset();
        openDisplay(svga256, 2);
        plotSettings.maxColors = 16;
        plotFile(bytes, 40, 13, 1234);
        hashes.push_back(fnv1a(lastDisplayFrame().pixels));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    // A change of the generator, of the order of the draws or of the
    // geometry shows here.
    EXPECT_EQ(hashes[0], 12810208188722603710ull);
    // The same plot with a neighbouring seed must differ, which shows that the seed really reaches
    // the picture.
    reset();
    openDisplay(svga256, 2);
    plotSettings.maxColors = 16;
    plotFile(bytes, 40, 13, 1235);
    EXPECT_NE(fnv1a(lastDisplayFrame().pixels), hashes[0]);
}

// --- Row sources ----------------------------------------------------------------

// The rows of a map held in memory; fails at row `failAt` (-1: never).
struct MemoryRows final : RowSource {
    // The samples lie row after row, header.width to a row. `next` counts the rows handed out,
    // while `asked` counts the calls, the failed one included.
    std::vector<int> samples;
    int next = 0;
    int failAt = -1;
    int asked = 0;
    MemoryRows(const ElevationHeader& mapHeader, std::vector<int> map) : samples(std::move(map)) {
        // `header` belongs to the base RowSource, so it is assigned in the body; an initialiser
        // list cannot name a base's member.
        header = mapHeader;
    }
    bool readRow(int16_t* row, int cells) override {
        ++asked;
        // A failing call writes nothing to the row and does not advance `next`, so further calls
        // would fail as well.
        if (next == failAt) return false;
        // The caller may ask for more cells than a row has samples; the cells past the width are
        // left untouched.
        const int stored = std::min<int>(cells, header.width);
        for (int x = 0; x < stored; ++x)
            row[x] =
                static_cast<int16_t>(samples[static_cast<std::size_t>(next * header.width + x)]);
        ++next;
        return true;
    }
};

TEST_F(StereogramTest, AnyRowSourceGivesTheFramesOfTheFileWithTheSameRows) {
    for (const int16_t dataSize : {int16_t{1}, int16_t{2}}) {
        SCOPED_TRACE(dataSize);
        // 16-bit samples below 0 are clamped; bytes are 0..255.
        const auto map = makeMap(300, 120, [&](int x, int y) {
            // The values run from -10 to 129 with a maxValue of 120, so both ends need the clamp.
            // As a byte, -10 becomes 246 and is clamped to 120 instead of 0.
            const int value = (x * 7 + y * 3) % 140 - 10;
            return dataSize == 2 ? value : value & 0xFF;
        });
        reset();
        openDisplay(svga256, 0);
        plotSettings.maxColors = 16;
        plotFile(elevationBytes(300, 120, dataSize, 120, map), 48, 16, 77);
        const FramePixels fromFile = lastDisplayFrame().pixels;

        reset();
        openDisplay(svga256, 0);
        plotSettings.maxColors = 16;
        // The global header is made useless on purpose: a plot that still scaled by its maxValue
        // of 1 would give a different frame.
        elevationHeader = {1, 1, 1, 1}; // the recipe's maxValue is the one used
        MemoryRows rows({300, 120, dataSize, 120}, map);
        seedGenerator(77);
        PlotRecipe recipe = settingsRecipe(48, 16);
        recipe.maxValue = rows.header.maxValue;
        EXPECT_EQ(plotStereogramRows(rows, recipe), 1);
        EXPECT_TRUE(lastDisplayFrame().pixels == fromFile);
    }
}

TEST_F(StereogramTest, ASourceThatFailsStopsThePlotAfterThatRow) {
    openDisplay(svga256, 0);
    paintBackground(background);
    MemoryRows rows({100, 150, 1, 10}, makeMap(100, 150, [](int, int) { return 3; }));
    rows.failAt = 40;
    PlotRecipe recipe = settingsRecipe(20, 5);
    recipe.maxValue = rows.header.maxValue;
    EXPECT_EQ(plotStereogramRows(rows, recipe), 1);
    // Rows 0 to 39 are delivered and the 41st call fails; no row is asked for after it.
    EXPECT_EQ(rows.asked, 41);
    // The centred picture's rows start at (200 - 150) / 2 + the bars' 2h (h = 1).
    const int firstRow = 25 + 2;
    const Extent drawn = extentOfNot(background, firstRow);
    // The row that failed is still drawn, so the picture ends 40 rows below its first, at 67,
    // instead of at 176 for all 150 rows.
    EXPECT_EQ(drawn.bottom, firstRow + 40);
}

TEST_F(StereogramTest, ARecipesRefusalComesFromItsOwnMaxValue) {
    openDisplay(svga256, 0);
    // The global header would pass the check with its 255; the refusal must come from the 0 the
    // recipe takes from the source.
    elevationHeader = {10, 10, 1, 255};
    MemoryRows rows({10, 10, 1, 0}, std::vector<int>(100, 1));
    PlotRecipe recipe = settingsRecipe(4, 1);
    recipe.maxValue = rows.header.maxValue;
    EXPECT_EQ(plotStereogramRows(rows, recipe), 0);
    // The check comes before the first row is asked for.
    EXPECT_EQ(rows.asked, 0);
    EXPECT_NE(headless::rowText(25).find("Max Value of elevation file must be 1 or more"),
              std::string::npos);
}

// --- Refusals -----------------------------------------------------------------

TEST_F(StereogramTest, InputThatCannotBeScaledIsRefusedWithAMessage) {
    struct Case {
        int width, length, maxValue, patternWidth, maxElevation;
        const char* message;
    };
    // Each case spoils one value and keeps the others acceptable, so the message can be put down
    // to that value. 8001 is the first pattern width above the limit.
    const Case cases[] = {
        {50, 10, 0, 10, 5, "ERROR:  Max Value of elevation file must be 1 or more"},
        {50, 10, -3, 10, 5, "ERROR:  Max Value of elevation file must be 1 or more"},
        {0, 10, 255, 10, 5, "ERROR:  elevation file has no samples to plot"},
        {50, -1, 255, 10, 5, "ERROR:  elevation file has no samples to plot"},
        {50, 10, 255, -2, 0, "ERROR:  pattern width and elevation must be 0 to 8000"},
        {50, 10, 255, 8001, 0, "ERROR:  pattern width and elevation must be 0 to 8000"},
        {50, 10, 255, 10, -1, "ERROR:  pattern width and elevation must be 0 to 8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        reset();
        openDisplay(svga256, 0);
        paintBackground(background);
        // Clears what the earlier steps recorded, so that the first tone found below is the
        // refusal's own.
        headless::clearRecords();
        // A leftover Esc would look like a plot the user stopped; the refusal has to set lastKey
        // back to 0.
        lastKey = keyEsc;
        // The samples are 50 x 10 whatever the header claims, so a refusal is due to the header or
        // the settings and not to missing data.
        const auto map = makeMap(50, 10, [](int, int) { return 1; });
        const auto outcome =
            plotFile(elevationBytes(c.width, c.length, 1, c.maxValue, map),
                     static_cast<int16_t>(c.patternWidth), static_cast<int16_t>(c.maxElevation));
        EXPECT_EQ(outcome.result, 0);
        // The file stands just past its 8-byte header: a refused plot reads no sample.
        EXPECT_EQ(outcome.position, 8);
        EXPECT_EQ(lastKey, 0);
        EXPECT_NE(headless::rowText(25).find(c.message), std::string::npos)
            << headless::rowText(25);
        ASSERT_FALSE(headless::tones().empty());
        EXPECT_NEAR(headless::tones()[0].frequency, 2000.0, 5.0); // the speaker divisor rounds
        EXPECT_TRUE(callsNamed("bar").empty());
        EXPECT_EQ(extentOfNot(background).right, -1);
    }
}

} // namespace
} // namespace enginetest
