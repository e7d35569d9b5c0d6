// Textured plots through the plot run's shared step (drawOnOpenDevice) on
// every device of the table: the tile made ready for the device, and the
// pixels the synthesis links equal on the screen or the page.
#include <set>

#include "engine/texture_tile.h"
#include "platform/printers/printer_driver.h"
#include "plot_run_fixture.h"

namespace plotruntest {
namespace {

using TexturePlotTest = PlotRunTest;

// A tile of many colours, 24 x 20.
TextureTile colourTile() {
    TextureTile tile;
    tile.width = 24;
    tile.height = 20;
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x)
            tile.pixels.push_back(
                static_cast<uint32_t>((x * 10) << 16 | (y * 12) << 8 | (x * y) % 256));
    return tile;
}

// The colour index of the open device at (x, y): the display's frame or
// the printer's page.
uint8_t dotAt(const DeviceEntry& row, int x, int y) {
    if (row.isPrinter) return printers::printerDriverNamed(row.driverName)->drawnPage().at(x, y);
    return lastDisplayFrame().at(x, y);
}

TEST_F(TexturePlotTest, LinkedPixelsAreEqualOnEveryDevice) {
    const TextureTile tile = colourTile();
    ::setenv("PAPERSIZE", "a6", 1);
    for (int entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        SCOPED_TRACE(std::string(row.deviceName) + " " + row.resolutionName);
        loadMap();
        appState.recipeInForce.texture = &tile;
        plotSettings.maxColors = 256;
        isPrinter = static_cast<uint8_t>(row.isPrinter);
        int driver = getDriverSlot(static_cast<int16_t>(entry));
        int mode = modeWord(row);
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        ASSERT_EQ(drawOnOpenDevice(row), 1);
        // The map's ramp: column x of the picture copies x - 16 + e * 5 / 255,
        // e the sample at x - 8.
        const int width = getmaxx() + 1, height = getmaxy() + 1;
        const int x0 = (width - mapWidth) / 2;
        const int y0 = (height - mapLength) / 2 + 2 * (width / 200);
        int broken = 0;
        std::set<int> colours;
        for (int y = 0; y < mapLength; ++y)
            for (int x = 0; x < mapWidth; ++x) {
                colours.insert(dotAt(row, x0 + x, y0 + y));
                if (x < 16) continue;
                const int e = (x - 8) * 255 / mapWidth;
                if (dotAt(row, x0 + x, y0 + y) != dotAt(row, x0 + x - 16 + e * 5 / 255, y0 + y))
                    ++broken;
            }
        EXPECT_EQ(broken, 0);
        EXPECT_GE(colours.size(), 2u);
        closegraph();
        ASSERT_EQ(graphresult(), grOk);
        appState.recipeInForce.texture = nullptr;
        if (plotFile) dos::fclose(plotFile);
        plotFile = nullptr;
    }
    ::unsetenv("PAPERSIZE");
}

// On every display the bars of a textured plot are white on the black
// background, whatever colours the tile took (on 16 colours as on 256).
TEST_F(TexturePlotTest, TheBarsAreWhiteOnEveryDisplay) {
    const TextureTile tile = colourTile();
    for (int entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        if (row.isPrinter) continue;
        SCOPED_TRACE(std::string(row.deviceName) + " " + row.resolutionName);
        loadMap();
        appState.recipeInForce.texture = &tile;
        plotSettings.maxColors = 256;
        isPrinter = 0;
        int driver = getDriverSlot(static_cast<int16_t>(entry));
        int mode = modeWord(row);
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        ASSERT_EQ(drawOnOpenDevice(row), 1);
        const int width = getmaxx() + 1, height = getmaxy() + 1;
        const int h = width / 200;
        const int barTop = (height - mapLength) / 2;
        const int centre = (width - mapWidth) / 2 + mapWidth / 2;
        for (const int x :
             {centre - plotSettings.patternWidth / 2, centre + plotSettings.patternWidth / 2})
            EXPECT_EQ(getrgbcolour(dotAt(row, x, barTop + h)), 0xFFFFFFu) << "x " << x;
        EXPECT_EQ(getrgbcolour(0), 0x000000u);
        closegraph();
        appState.recipeInForce.texture = nullptr;
        if (plotFile) dos::fclose(plotFile);
        plotFile = nullptr;
    }
}

} // namespace
} // namespace plotruntest
