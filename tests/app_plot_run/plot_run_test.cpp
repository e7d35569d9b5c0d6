// The plot run: device menus, orientation, the mode word, graphics errors,
// the colour count, and the three ways a plot ends on displays and printers.
#include "app/plot_run.h"

#include "devices/printer_files.h"
#include "engine/stereogram.h"
#include "plot_run_fixture.h"

namespace {

using plotruntest::Bytes;
using plotruntest::PlotRunTest;
using plotruntest::readBytes;
using plotruntest::writeBytes;
namespace fs = std::filesystem;

constexpr int16_t ega16_320x200 = 13;
constexpr int16_t vga256_640x400 = 19;
constexpr int16_t epson9_60x72 = 0;

TEST_F(PlotRunTest, DisplayPlotLowersTheColoursAndWaitsForAKey) {
    loadMap();
    plotSettings.maxColors = 256;
    lastDevice = ega16_320x200;
    pushKeys({keyEnter, keyEnter});
    pushKeyAfterThePlot('x');
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastDevice, ega16_320x200);
    EXPECT_EQ(plotSettings.maxColors, 16);
    EXPECT_EQ(isPrinter, 0);
    EXPECT_EQ(lastKey, 0);
    EXPECT_TRUE(highBeepSounded());

    const std::vector<GraphicsCall> opened = calls("initgraph");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].a, 8);
    EXPECT_EQ(opened[0].b, 0);
    EXPECT_EQ(calls("closegraph").size(), 1u);
    EXPECT_EQ(graphicsCallLog().back().operation, "closegraph");

    // The picture: the map's 64 x 12 samples centred on 320 x 200, in
    // colours of the device.
    const FrameBuffer& frame = lastDisplayFrame();
    ASSERT_EQ(frame.width, 320);
    int painted = 0;
    for (uint8_t pixel : frame.pixels) {
        EXPECT_LT(pixel, 16);
        painted += pixel != 0;
    }
    EXPECT_GT(painted, 64);

    EXPECT_EQ(headless::textAt(3, 12, 23), "Printer    : VGA/EGA 16");
    EXPECT_EQ(headless::textAt(3, 13, 17), "Port       : LPT1");
    EXPECT_EQ(headless::textAt(3, 14, 21), "Orientation: Portrait");
    EXPECT_EQ(messageLine(), "Your video card does not support this mode, press <ESC>");
}

TEST_F(PlotRunTest, TheLoweredColourCountStays) {
    loadMap();
    plotSettings.maxColors = 256;
    lastDevice = ega16_320x200;
    pushKeys({keyEnter, keyEnter});
    pushKeyAfterThePlot(keyEnter);
    runPlot();
    ASSERT_EQ(plotSettings.maxColors, 16);

    // A plot on the 256-colour display keeps 16.
    loadMap();
    lastDevice = vga256_640x400;
    pushKeys({keyEnter, keyEnter});
    pushKeyAfterThePlot(keyEnter);
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(plotSettings.maxColors, 16);
    for (uint8_t pixel : lastDisplayFrame().pixels) ASSERT_LT(pixel, 16);
}

TEST_F(PlotRunTest, TheSameSeedGivesTheSamePicture) {
    FramePixels pictures[2];
    for (FramePixels& picture : pictures) {
        loadMap();
        lastDevice = vga256_640x400;
        plotSettings.maxColors = 256;
        pushKeys({keyEnter, keyEnter});
        pushKeyAfterThePlot(keyEnter);
        runPlot();
        picture = lastDisplayFrame().pixels;
    }
    EXPECT_EQ(pictures[0], pictures[1]);
}

TEST_F(PlotRunTest, EscDuringADisplayPlotEndsItWithoutAWait) {
    loadMap();
    lastDevice = vga256_640x400;
    pushKeys({keyEnter, keyEnter});
    headless::pushKeyCode(keyEsc, 2); // seen at the third row
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastKey, 0);
    EXPECT_FALSE(highBeepSounded());
    EXPECT_EQ(calls("closegraph").size(), 1u);
    EXPECT_FALSE(fs::exists("bgican.$$$"));
}

TEST_F(PlotRunTest, ADisplayPlotTouchesNeitherExchangeFile) {
    writeBytes("bgicnf.$$$", {'c', 'n', 'f'});
    writeBytes("bgican.$$$", {'o', 'l', 'd'});
    loadMap();
    lastDevice = vga256_640x400;
    pushKeys({keyEnter, keyEnter});
    pushKeyAfterThePlot(keyEnter);
    runPlot();
    EXPECT_EQ(readBytes("bgicnf.$$$"), Bytes({'c', 'n', 'f'}));
    EXPECT_EQ(readBytes("bgican.$$$"), Bytes({'o', 'l', 'd'}));
}

struct GraphicsErrorCase {
    const char* name;
    int16_t acknowledge;
};

class GraphicsError : public PlotRunTest,
                      public ::testing::WithParamInterface<GraphicsErrorCase> {};

// The acknowledging key is used up (F1 opens no manual afterwards); Esc
// keeps its meaning and ends the program.
TEST_P(GraphicsError, IsShownAndOnlyAnEscAcknowledgingItStays) {
    plotruntest::NoWindow noWindow;
    setDisplayWindow(&noWindow);
    loadMap();
    plotSettings.maxColors = 256;
    lastDevice = vga256_640x400;
    pushKeys({keyEnter, keyEnter, GetParam().acknowledge});
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastKey, GetParam().acknowledge == keyEsc ? keyEsc : 0);
    EXPECT_EQ(messageLine(), "GRAPHICS ERROR: Graphics hardware not detected");
    EXPECT_TRUE(highBeepSounded());
    EXPECT_EQ(calls("initgraph").size(), 1u);
    EXPECT_TRUE(calls("closegraph").empty());
    EXPECT_EQ(plotSettings.maxColors, 256);
    EXPECT_EQ(lastDevice, vga256_640x400);
}

INSTANTIATE_TEST_SUITE_P(Keys, GraphicsError,
                         ::testing::Values(GraphicsErrorCase{"Esc", keyEsc},
                                           GraphicsErrorCase{"Letter", 'q'},
                                           GraphicsErrorCase{"Enter", keyEnter},
                                           GraphicsErrorCase{"F1", keyF1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotRunTest, ShowGraphicsErrorIsQuietWithoutAnError) {
    graphresult(); // whatever came before
    EXPECT_FALSE(showGraphicsError());
    EXPECT_EQ(messageLine(), "");
    EXPECT_TRUE(headless::tones().empty());
}

TEST_F(PlotRunTest, EscInTheDeviceMenuOpensNothing) {
    loadMap();
    lastDevice = vga256_640x400;
    ScreenSave before;
    saveScreen(&before);
    pushKeys({keyEsc});
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastDevice, -1);
    EXPECT_EQ(lastKey, 0);
    EXPECT_TRUE(graphicsCallLog().empty());
    EXPECT_EQ(std::memcmp(before.cells, textScreenMemory, screenBytes), 0);

    // The next run opens on the first row.
    pushKeys({keyEnter, keyEnter, keyEsc});
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastDevice, 0);
    EXPECT_TRUE(graphicsCallLog().empty()) << "Esc in the orientation menu";
}

TEST_F(PlotRunTest, EscInTheOrientationMenuOpensNothing) {
    loadMap();
    lastDevice = epson9_60x72;
    pushKeys({keyEnter, keyEnter, keyDown, keyEsc});
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastKey, 0);
    EXPECT_TRUE(graphicsCallLog().empty());
    EXPECT_EQ(isPrinter, 1);
    // The menu leaves its choice on the item last highlighted.
    EXPECT_EQ(orientation, landscape);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(headless::rowText(row).find("Orientation"), std::string::npos) << row;
}

TEST_F(PlotRunTest, AFinishedPrinterPlotSendsThePage) {
    writeBytes("bgicnf.$$$", {'c', 'n', 'f'});
    loadMap();
    lastDevice = epson9_60x72;
    pushKeys({keyEnter, keyEnter, keyEnter});
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(isPrinter, 1);
    EXPECT_NE(lastKey, keyEsc);
    EXPECT_EQ(messageLine(), "Printing, <ESC> to abort...");
    EXPECT_FALSE(fs::exists("bgicnf.$$$"));
    EXPECT_FALSE(fs::exists("bgican.$$$"));
    const Bytes page = readBytes("LPT1.PRN");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page[0], 0x1B) << "an ESC/P job starts with a command";
    EXPECT_EQ(headless::textAt(3, 12, 25), "Printer    : Epson 9 pin ");
    EXPECT_EQ(headless::textAt(3, 14, 21), "Orientation: Portrait");
    const std::vector<GraphicsCall> opened = calls("initgraph");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].a, getDriverSlot(epson9_60x72));
    EXPECT_EQ(opened[0].b, 0x40);
    EXPECT_EQ(calls("closegraph").size(), 1u);
}

TEST_F(PlotRunTest, APageThePortRefusedIsReportedAndTheUserStays) {
    // The port takes no data and the user answers the prompt with "Stop
    // Print", then acknowledges the failure with Esc (typed only now: typed
    // ahead, the plot would have taken it).
    ::setenv("MIRL_LPT1", "/dev/full", 1);
    dos::harderr([](int, int, int, int) {
        headless::pushKeyCode(keyEsc);
        dos::hardretn(0);
        return 0;
    });
    loadMap();
    lastDevice = epson9_60x72;
    pushKeys({keyEnter, keyEnter, keyEnter});
    runPlot();
    dos::harderr(nullptr);
    expectKeysUsedUp();
    EXPECT_EQ(messageLine(), "GRAPHICS ERROR: Graphics I/O error");
    EXPECT_EQ(lastKey, 0) << "acknowledging a failed page does not end the program";
}

TEST_F(PlotRunTest, EscDuringAPrinterPlotCancelsThePage) {
    plotruntest::MessageSpy spy;
    spy.inner = &consoleBackend();
    setConsoleBackend(&spy);
    loadMap();
    lastDevice = epson9_60x72;
    pushKeys({keyEnter, keyEnter, keyEnter});
    headless::pushKeyCode(keyEsc, 3);
    runPlot();
    setConsoleBackend(spy.inner);
    expectKeysUsedUp();
    EXPECT_EQ(lastKey, 0);
    EXPECT_EQ(readBytes("bgican.$$$"), Bytes({0xFF}));
    EXPECT_FALSE(fs::exists("LPT1.PRN")) << "no page may reach the port";
    EXPECT_EQ(messageLine(), "");
    // The user saw the plot's progress, then the wait for the cancel.
    ASSERT_GE(spy.messages.size(), 2u);
    EXPECT_EQ(spy.messages.back(), "One moment please...");
    EXPECT_EQ(spy.messages[spy.messages.size() - 2].rfind("Scanning line ", 0), 0u);
    EXPECT_EQ(calls("closegraph").size(), 1u);
}

// Every printer row in both orientations: initgraph gets the group's slot
// and the row's mode plus 0x40, plus 0x10 for landscape; the orientation
// menu opens on the last choice and stores the new one.
TEST_F(PlotRunTest, PrinterModeWordsInBothOrientations) {
    for (int16_t entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        if (!row.isPrinter) continue;
        const bool singleRow = entry == 12;
        for (int16_t wanted : {portrait, landscape}) {
            for (int16_t before : {portrait, landscape}) {
                SCOPED_TRACE(std::to_string(entry) + " " + std::to_string(before) + "->" +
                             std::to_string(wanted));
                graphicsCallLog().clear();
                loadMap();
                lastDevice = entry;
                orientation = before;
                pushKeys({keyEnter});
                if (!singleRow) pushKeys({keyEnter});
                if (wanted != before) pushKeys({wanted == landscape ? keyDown : keyUp});
                pushKeys({keyEnter, keyEsc}); // Esc stops the plot at once
                runPlot();
                expectKeysUsedUp();
                EXPECT_EQ(orientation, wanted);
                const std::vector<GraphicsCall> opened = calls("initgraph");
                ASSERT_EQ(opened.size(), 1u);
                EXPECT_EQ(opened[0].a, getDriverSlot(entry));
                EXPECT_EQ(opened[0].b, row.mode | 0x40 | (wanted == landscape ? 0x10 : 0));
                const std::string shown =
                    wanted == landscape ? "Orientation: Landscape" : "Orientation: Portrait";
                EXPECT_EQ(headless::textAt(3, 14, static_cast<int>(shown.size())), shown);
                EXPECT_EQ(headless::textAt(3, 12, 13 + std::strlen(row.deviceName)),
                          std::string("Printer    : ") + row.deviceName);
            }
        }
    }
    EXPECT_FALSE(fs::exists("LPT1.PRN"));
}

TEST_F(PlotRunTest, WithoutAnOpenFileTheNamedFileIsLoadedFirst) {
    lastDevice = vga256_640x400;
    pushKeys({keyEnter, keyEnter});
    pushKeyAfterThePlot(keyEnter);
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(plotruntest::loadCalls, 1);
    EXPECT_EQ(calls("initgraph").size(), 1u);
    EXPECT_EQ(elevationHeader.width, mapWidth);
    EXPECT_NE(plotFile, nullptr);
}

TEST_F(PlotRunTest, AnOpenFileIsNotLoadedAgain) {
    loadMap();
    lastDevice = vga256_640x400;
    pushKeys({keyEnter, keyEnter});
    pushKeyAfterThePlot(keyEnter);
    runPlot();
    EXPECT_EQ(plotruntest::loadCalls, 0);
}

struct FailedLoadCase {
    const char* name;
    const char* fileName;
    std::vector<int16_t> keys; // what the run reads
    const char* message;
};

class FailedLoad : public PlotRunTest, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(FailedLoad, PlotsNothingAndKeepsTheLoadsMessage) {
    const FailedLoadCase& c = GetParam();
    std::strcpy(plotSettings.fileName, c.fileName);
    lastDevice = vga256_640x400;
    pushKeys(c.keys);
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(plotruntest::loadCalls, 1);
    EXPECT_EQ(lastKey, 0) << "the program goes on";
    EXPECT_TRUE(graphicsCallLog().empty());
    EXPECT_EQ(lastDevice, vga256_640x400) << "no menu was shown";
    EXPECT_EQ(messageLine(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FailedLoad,
    ::testing::Values(
        // The message stays until a key, which goes no further (not even Esc).
        FailedLoadCase{
            "MissingFile", "NOSUCH.RAW", {keyEsc}, "ERROR:  unable to open RAW file NOSUCH.RAW"},
        FailedLoadCase{
            "MissingFileAnyKey", "NOSUCH.RAW", {'x'}, "ERROR:  unable to open RAW file NOSUCH.RAW"},
        // A wildcard name went to the picker: no wait.
        FailedLoadCase{"WildcardName", "*.PCX", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    int16_t device;
    Bytes file;
    int16_t patternWidth, maxElevation, maxColors;
    const char* message;
    int16_t fieldAtFault = 0; // a setting rule's field: no wait, the user goes back there
};

class RefusedPlot : public PlotRunTest, public ::testing::WithParamInterface<RefusedCase> {};

// A plot that cannot be drawn is refused before any device opens: no window
// or page, no cancel file, the message on the text screen until a key; a
// setting rule's message instead stays on the message line while the setup
// screen takes the user back to the field at fault.
TEST_P(RefusedPlot, IsRefusedBeforeTheDeviceOpens) {
    const RefusedCase& c = GetParam();
    writeBytes("REFUSED.RAW", c.file);
    std::strcpy(plotSettings.fileName, "REFUSED.RAW");
    loadMap();
    plotSettings.patternWidth = c.patternWidth;
    plotSettings.maxElevation = c.maxElevation;
    plotSettings.maxColors = c.maxColors;
    lastDevice = c.device;
    std::string seenAtTheKey;
    headless::atKey(0, [&] { seenAtTheKey = trimmed(headless::rowText(25)); });
    if (c.fieldAtFault == 0) pushKeys({keyEsc}); // the key that acknowledges the message
    runPlot();
    expectKeysUsedUp();
    EXPECT_EQ(lastKey, 0);
    if (c.fieldAtFault != 0) seenAtTheKey = trimmed(headless::rowText(25));
    EXPECT_EQ(seenAtTheKey, c.message);
    EXPECT_EQ(appState.fieldAtFault, c.fieldAtFault);
    EXPECT_FALSE(headless::tones().empty()); // the message's beep or buzz
    EXPECT_TRUE(calls("initgraph").empty());
    EXPECT_TRUE(calls("closegraph").empty());
    EXPECT_FALSE(fs::exists("LPT1.PRN"));
    EXPECT_FALSE(fs::exists("bgican.$$$"));
    EXPECT_EQ(lastDevice, c.device); // no menu was shown
}

const Bytes rampMap = plotruntest::elevationFile(64, 12, 255);

INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedPlot,
    ::testing::Values(RefusedCase{"NoSamplesDisplay", 19, plotruntest::elevationFile(0, 0, 255), 8,
                                  2, 2, "ERROR:  elevation file has no samples to plot"},
                      RefusedCase{"NoSamplesPrinter", 0, plotruntest::elevationFile(0, 0, 255), 8,
                                  2, 2, "ERROR:  elevation file has no samples to plot"},
                      RefusedCase{"MaxValueZeroDisplay", 19, plotruntest::elevationFile(64, 12, 0),
                                  8, 2, 2, "ERROR:  Max Value of elevation file must be 1 or more"},
                      RefusedCase{"MaxValueZeroPrinter", 0, plotruntest::elevationFile(64, 12, 0),
                                  8, 2, 2, "ERROR:  Max Value of elevation file must be 1 or more"},
                      RefusedCase{"PatternTooWide", 19, rampMap, 9000, 2, 2,
                                  "ERROR:  pattern width and elevation must be 0 to 8000"},
                      RefusedCase{"ElevationAbovePattern", 0, rampMap, 8, 9, 2,
                                  "Maximum elevation cannot be greater than pattern width", 3},
                      RefusedCase{"BlankColours", 19, rampMap, 8, 2, 0,
                                  "Error, number must be between 2 and 256.", 4},
                      RefusedCase{"ColoursAbove256", 0, rampMap, 8, 2, 300,
                                  "Error, number must be between 2 and 256.", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// A display whose drawing cannot have its memory (it throws std::bad_alloc
// as an allocation that fails does): the plot ends with its message until
// a key, the device closed, and the setup screen goes on.
TEST_F(PlotRunTest, MemoryThatCannotBeHadWhileDrawingEndsThePlotWithItsMessage) {
    struct HungryDisplay final : GraphicsDriver {
        FrameBuffer buffer;
        int closes = 0;
        const char* name() const override { return "SVGA16"; }
        int open(int) override {
            buffer.reset(320, 200, 16);
            return grOk;
        }
        FrameBuffer& frame() override { return buffer; }
        void putRow(int, int, const uint8_t*, int) override { throw std::bad_alloc(); }
        void putPixel(int, int, uint8_t) override { throw std::bad_alloc(); }
        int close() override {
            ++closes;
            return grOk;
        }
    } hungry;
    registerfarbgidriver(&hungry);
    loadMap();
    lastDevice = ega16_320x200;
    std::string seenAtTheKey;
    headless::atKey(2, [&] { seenAtTheKey = messageLine(); });
    pushKeys({keyEnter, keyEnter, 'x'});
    runPlot();
    registerfarbgidriver(svga16DriverImage());
    expectKeysUsedUp();
    EXPECT_EQ(seenAtTheKey, "ERROR:  not enough memory to plot");
    EXPECT_EQ(hungry.closes, 1);
    EXPECT_EQ(lastKey, 0);
}

// A plot started without leaving the depth fields (PgDn past them) gets the
// defaults that Enter through each field gives: for the 64-wide map a pattern
// width of 64 / 8 = 8 and a maximum elevation of 8 / 3 = 2, drawn exactly as
// a plot with those values typed in.
TEST_F(PlotRunTest, APlotGetsTheFieldDefaultsItWasNotGiven) {
    auto plotOnce = [&](int16_t patternWidth, int16_t maxElevation) {
        if (plotFile) dos::fclose(plotFile);
        plotFile = nullptr;
        std::strcpy(plotSettings.fileName, mapName);
        loadMap();
        plotSettings.patternWidth = patternWidth;
        plotSettings.maxElevation = maxElevation;
        plotSettings.maxColors = 16;
        lastDevice = ega16_320x200;
        pushKeys({keyEnter, keyEnter});
        pushKeyAfterThePlot('x');
        runPlot();
        expectKeysUsedUp();
        return lastDisplayFrame().pixels;
    };
    const FramePixels typed = plotOnce(8, 2);
    const FramePixels defaulted = plotOnce(0, 0);
    EXPECT_EQ(plotSettings.patternWidth, 8);
    EXPECT_EQ(plotSettings.maxElevation, 2);
    EXPECT_TRUE(defaulted == typed) << "the defaulted plot differs from the typed one";
    // The defaults taken were shown in their fields of the setup screen.
    EXPECT_EQ(headless::textAt(31, 7, 5), "    8");
    EXPECT_EQ(headless::textAt(31, 8, 5), "    2");
}

} // namespace
