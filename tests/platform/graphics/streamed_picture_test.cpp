// The streamed picture display: the same dots as the picture display's
// frame, handed out row by row, top to bottom, holding only its band; a dot
// that comes after its row has gone, or a taker that refuses, fails the
// close.
#include <vector>

#include "graphics_fixture.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// Draws the same things on whichever picture display is provided: bars
// first, then rows top to bottom, as the synthesis does.
void drawLikeThePlot(int width, int height) {
    int driver = installuserdriver("PICTURE", nullptr);
    int mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    setfillstyle(SOLID_FILL, 15);
    bar(3, 4, 5, 8);
    bar(12, 4, 14, 8);
    std::vector<int16_t> row(static_cast<std::size_t>(width));
    for (int y = 8; y < height - 1; ++y) {
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = int16_t(x * y + 300);
        putpixelRow(0, y, row.data(), width);
    }
    putpixel(1, height - 1, 7);
}

TEST_F(GraphicsTest, TheStreamedPictureHandsOutTheFramesRowsInOrder) {
    constexpr int width = 20, height = 30;
    providePictureDriverFile(width, height);
    drawLikeThePlot(width, height);
    closegraph();
    const FrameBuffer& frame = lastDisplayFrame();
    Rows expected;
    for (int y = 0; y < height; ++y)
        expected.emplace_back(frame.pixels.begin() + y * width,
                              frame.pixels.begin() + (y + 1) * width);

    Rows given;
    provideStreamedPictureDriverFile(width, height, 6, false,
                                     [&](const uint8_t* dots, const uint32_t*) {
                                         given.emplace_back(dots, dots + width);
                                         return true;
                                     });
    drawLikeThePlot(width, height);
    // The band of the last 6 rows is still held before the close.
    EXPECT_EQ(given.size(), static_cast<std::size_t>(height - 6));
    closegraph();
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_TRUE(given == expected);
}

TEST_F(GraphicsTest, ADotOnARowAlreadyGoneOrARefusingTakerFailsTheClose) {
    int given = 0;
    provideStreamedPictureDriverFile(
        10, 10, 2, false, [&](const uint8_t*, const uint32_t*) { return ++given, true; });
    int driver = installuserdriver("PICTURE", nullptr);
    int mode = 0;
    initgraph(&driver, &mode, "");
    putpixel(0, 5, 1);
    putpixel(0, 1, 1); // row 1 went when row 5 was drawn
    closegraph();
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(given, 4);

    given = 0;
    provideStreamedPictureDriverFile(10, 10, 2, false,
                                     [&](const uint8_t*, const uint32_t*) { return ++given < 3; });
    initgraph(&driver, &mode, "");
    putpixel(0, 9, 1);
    closegraph();
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(given, 3); // none after the refusal
}

} // namespace
