// putpixel and bar on the in-memory displays: clipping, colours taken modulo
// the device's count, inclusive corners, and the frame kept after closegraph.
#include <climits>

#include "graphics_fixture.h"

namespace {

struct Point {
    int x;
    int y;
};

TEST_F(GraphicsTest, PutpixelIgnoresPointsOffTheDevice) {
    openOk(svga256DriverNumber, 0); // 320 x 200
    // Valid x is 0..319 and y 0..199. Some of these would hit a real pixel if only the offset y *
    // 320 + x were checked: {320, 0} gives 320, which is the pixel (0, 1). The INT_MAX and INT_MIN
    // points would overflow such a sum.
    const Point outside[] = {
        {-1, 0},   {0, -1},   {320, 0},     {0, 200},     {320, 200},         {-1, -1},
        {319, -1}, {-1, 199}, {INT_MAX, 0}, {0, INT_MIN}, {INT_MIN, INT_MAX},
    };
    for (const Point& p : outside) putpixel(p.x, p.y, 9);
    EXPECT_EQ(litPixels(), 0);

    // The last points that are still inside, so that clipping one pixel too early is noticed as
    // well.
    const Point corners[] = {{0, 0}, {319, 0}, {0, 199}, {319, 199}};
    for (const Point& p : corners) putpixel(p.x, p.y, 9);
    EXPECT_EQ(litPixels(), 4);
    for (const Point& p : corners) EXPECT_EQ(pixel(p.x, p.y), 9) << p.x << "," << p.y;
}

struct ColourCase {
    int driver;
    int mode;
    int colour;
    int stored;
};

TEST_F(GraphicsTest, ColoursAreTheirLowEightBitsModuloTheDevicesCount) {
    // 300 has the low eight bits 44. -1 has 255, which is 15 modulo 16; a plain remainder of -1
    // would be negative. 257 comes down to 1 on each of the three devices.
    const ColourCase cases[] = {
        {svga16DriverNumber, 0, 0, 0},
        {svga16DriverNumber, 0, 15, 15},
        {svga16DriverNumber, 0, 16, 0},
        {svga16DriverNumber, 0, 17, 1},
        {svga16DriverNumber, 0, 255, 15},
        {svga16DriverNumber, 0, 256, 0},
        {svga16DriverNumber, 0, 257, 1},
        {svga16DriverNumber, 0, -1, 15},
        {svga256DriverNumber, 0, 255, 255},
        {svga256DriverNumber, 0, 256, 0},
        {svga256DriverNumber, 0, 300, 44},
        {svga256DriverNumber, 0, -1, 255},
        {svga256DriverNumber, 0, 0x1234, 0x34},
        {hercDriverNumber, 0, 1, 1},
        {hercDriverNumber, 0, 2, 0},
        {hercDriverNumber, 0, 15, 1},
        {hercDriverNumber, 0, 257, 1},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver << " colour " << c.colour);
        openOk(c.driver, c.mode);
        // Without a lit pixel underneath, a colour stored as 0 could not be told from a putpixel
        // that drew nothing.
        putpixel(5, 7, 1); // something to overwrite
        putpixel(5, 7, c.colour);
        EXPECT_EQ(pixel(5, 7), c.stored);
        setfillstyle(SOLID_FILL, c.colour);
        // A bar of 2 x 2 pixels; the check reads its far corner, which belongs to the bar.
        bar(10, 10, 11, 11);
        EXPECT_EQ(pixel(11, 11), c.stored) << "bar";
        closegraph();
    }
}

struct Rect {
    int left, top, right, bottom;
};
// The rectangle passed to bar and the one expected on the frame after ordering the corners and
// clipping. {1, 0, 0, 0} stands for nothing, as no x is both at least 1 and at most 0.
struct BarCase {
    Rect asked;
    Rect filled; // right < left: nothing
};

TEST_F(GraphicsTest, BarFillsBothCornersAndIsClippedToTheDevice) {
    const BarCase cases[] = {
        {{2, 3, 5, 7}, {2, 3, 5, 7}},
        {{4, 4, 4, 4}, {4, 4, 4, 4}},   // one pixel: h = 0 alignment bar
        {{5, 7, 2, 3}, {2, 3, 5, 7}},   // corners given the other way round
        {{-5, -5, 3, 2}, {0, 0, 3, 2}}, // over the top-left edge
        {{315, 195, 400, 300}, {315, 195, 319, 199}},
        {{-10, 50, 1000, 50}, {0, 50, 319, 50}}, // a line across the whole device
        {{320, 0, 330, 10}, {1, 0, 0, 0}},       // wholly outside: nothing
        {{0, -20, 10, -1}, {1, 0, 0, 0}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bar " << c.asked.left << "," << c.asked.top << ","
                                        << c.asked.right << "," << c.asked.bottom);
        // No closegraph is needed between cases: opening again closes the device open before and
        // starts with a cleared frame, so litPixels counts this bar alone.
        openOk(svga256DriverNumber, 0);
        setfillstyle(SOLID_FILL, 12);
        bar(c.asked.left, c.asked.top, c.asked.right, c.asked.bottom);
        // Counts the pixels that should be lit, 25 for the clipped bar 315..319 by 195..199. Each
        // of them is checked for colour 12, and the equal total at the end then proves that
        // nothing outside was touched.
        int expected = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const bool inside = x >= c.filled.left && x <= c.filled.right &&
                                    y >= c.filled.top && y <= c.filled.bottom;
                expected += inside;
                if (inside) {
                    // ASSERT ends the test at the first wrong pixel, where EXPECT could report
                    // thousands.
                    ASSERT_EQ(pixel(x, y), 12) << x << "," << y;
                }
            }
        EXPECT_EQ(litPixels(), expected);
    }
}

TEST_F(GraphicsTest, FillStyleDecidesTheBarsColour) {
    openOk(svga16DriverNumber, 0);
    bar(0, 0, 1, 1); // before any setfillstyle: the device's highest colour
    EXPECT_EQ(pixel(1, 1), 15);
    setfillstyle(SOLID_FILL, 3);
    bar(0, 0, 1, 1);
    EXPECT_EQ(pixel(0, 0), 3);
    setfillstyle(EMPTY_FILL, 3); // the empty pattern fills with the background
    // Covers a single pixel, so its neighbour at (1, 0) must keep colour 3 from the bar before.
    bar(0, 0, 0, 0);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(1, 0), 3);
    // A new mode starts again with a solid fill in the highest colour.
    openOk(hercDriverNumber, 0);
    // Neither the empty fill nor colour 3 may carry over; the highest of two colours is 1.
    bar(0, 0, 0, 0);
    EXPECT_EQ(pixel(0, 0), 1);
}

TEST_F(GraphicsTest, FrameStaysReadableAfterClosegraphUntilTheNextMode) {
    openOk(svga256DriverNumber, 1);
    // The last pixel of the 640 x 400 mode; the first one follows.
    putpixel(639, 399, 200);
    putpixel(0, 0, 7);
    closegraph();
    const FrameBuffer& kept = lastDisplayFrame();
    EXPECT_EQ(kept.width, 640);
    EXPECT_EQ(kept.height, 400);
    EXPECT_EQ(kept.colours, 256);
    EXPECT_EQ(kept.at(639, 399), 200);
    EXPECT_EQ(kept.at(0, 0), 7);
    EXPECT_EQ(litPixels(), 2);
    // Drawing with nothing open does not reach the kept frame.
    putpixel(1, 1, 5);
    // Nothing lit this pixel before closegraph, so 0 means that the putpixel above was dropped.
    EXPECT_EQ(lastDisplayFrame().at(1, 1), 0);

    openOk(svga16DriverNumber, 0);
    EXPECT_EQ(lastDisplayFrame().width, 320);
    // The two pixels lit in the earlier mode must not show up in the new one.
    EXPECT_EQ(litPixels(), 0);
    putpixel(3, 3, 4);
    EXPECT_EQ(lastDisplayFrame().at(3, 3), 4) << "the open frame is the one read";
}

} // namespace
