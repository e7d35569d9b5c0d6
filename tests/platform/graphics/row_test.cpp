// putpixelRow against putpixel: a row put leaves the same device as the
// same points put one by one, wherever the row meets the device's edges,
// whatever colours it carries, on the frame devices (whose dots the
// library sets in the frame) and on a device that takes its dots itself.
#include <climits>
#include <vector>

#include "graphics_fixture.h"
#include "platform/graphics/graphics_driver.h"

namespace {

// A device that is not a frame device: it records every dot it is given.
struct RecordingDevice final : GraphicsDriver {
    RecordingDevice(const char* deviceName, int deviceWidth, int deviceHeight, int deviceColours)
        : driverName(deviceName), width(deviceWidth), height(deviceHeight), colours(deviceColours) {
    }
    const char* name() const override { return driverName; }
    int open(int) override {
        size.reset(width, height, colours);
        dots.clear();
        return grOk;
    }
    FrameBuffer& frame() override { return size; }
    void putPixel(int x, int y, uint8_t colour) override { dots.push_back({x, y, colour}); }

    struct Dot {
        int x, y, colour;
        bool operator==(const Dot&) const = default;
    };
    const char* driverName;
    int width, height, colours;
    FrameBuffer size;
    std::vector<Dot> dots;
};

struct RowCase {
    int x, y, count;
};
// Rows inside, across each edge, beyond each edge, off the top and bottom,
// empty, and where x + count is past the largest int.
constexpr RowCase rowCases[] = {
    {10, 5, 40},  {0, 0, 320}, {-5, 7, 12},   {315, 9, 12},        {-50, 3, 400},
    {-20, 4, 20}, {320, 4, 5}, {100, -1, 10}, {100, 200, 10},      {100, 199, 1},
    {5, 5, 0},    {5, 5, -3},  {319, 1, 1},   {INT_MAX - 2, 1, 3}, {INT_MIN, 2, 100},
};

// The colours of a row: small, large, negative, beyond 8 bits.
std::vector<int16_t> rowColours(int count) {
    std::vector<int16_t> colours(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t k = 0; k < colours.size(); ++k)
        colours[k] = static_cast<int16_t>(static_cast<int>(k) * 37 - 500);
    return colours;
}

TEST_F(GraphicsTest, RowPutIsThePutpixelOfEachPointOnFrameDevices) {
    const OpenedMode modes[] = {
        {svga256DriverNumber, 0}, {svga16DriverNumber, 0}, {hercDriverNumber, 0}};
    for (const OpenedMode& mode : modes) {
        for (const RowCase& c : rowCases) {
            SCOPED_TRACE(testing::Message() << "driver " << mode.driver << " row " << c.x << ","
                                            << c.y << " count " << c.count);
            const std::vector<int16_t> held = rowColours(c.count);
            const int16_t* colours = held.data();
            const int count = c.count;
            openOk(mode.driver, mode.mode);
            for (int k = 0; k < count; ++k) putpixel(c.x + k, c.y, colours[k]);
            const FramePixels onePointAtATime = lastDisplayFrame().pixels;
            openOk(mode.driver, mode.mode);
            putpixelRow(c.x, c.y, colours, count);
            EXPECT_EQ(lastDisplayFrame().pixels, onePointAtATime);
        }
    }
}

TEST_F(GraphicsTest, RowPutGivesADeviceOfItsOwnTheSameDotsInTheSameOrder) {
    // Three colours (no mask serves), eight, and a row wider than the
    // pieces the library hands over at a time.
    static RecordingDevice three("ROWS3", 320, 200, 3);
    static RecordingDevice eight("ROWS8", 320, 200, 8);
    static RecordingDevice wide("ROWSWIDE", 5000, 3, 256);
    for (RecordingDevice* device : {&three, &eight, &wide}) {
        provideDriverFile(device);
        const int number = installuserdriver(device->name(), nullptr);
        std::vector<RowCase> cases(std::begin(rowCases), std::end(rowCases));
        cases.push_back({-7, 1, 4800});
        cases.push_back({3, 2, 4999});
        for (const RowCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << device->name() << " row " << c.x << "," << c.y << " count " << c.count);
            const std::vector<int16_t> held = rowColours(c.count);
            const int16_t* colours = held.data();
            const int count = c.count;
            openOk(number, 0);
            for (int k = 0; k < count; ++k) putpixel(c.x + k, c.y, colours[k]);
            const std::vector<RecordingDevice::Dot> onePointAtATime = device->dots;
            openOk(number, 0);
            putpixelRow(c.x, c.y, colours, count);
            EXPECT_EQ(device->dots, onePointAtATime);
            closegraph();
        }
    }
}

TEST_F(GraphicsTest, RowPutWithNothingOpenDrawsNothing) {
    openOk(svga256DriverNumber, 0);
    closegraph();
    const std::vector<int16_t> colours = rowColours(10);
    putpixelRow(0, 0, colours.data(), 10);
    EXPECT_EQ(litPixels(), 0);
}

} // namespace
