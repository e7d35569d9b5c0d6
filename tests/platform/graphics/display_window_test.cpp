// How the display drivers use the window set with setDisplayWindow: opened
// with the frame, the mode's palette and the title at initgraph; refreshed
// and closed at closegraph; a window that cannot open fails initgraph.
#include <string>

#include "graphics_fixture.h"

namespace {

struct RecordingWindow final : DisplayWindow {
    bool opens = true;
    int openCalls = 0;
    int refreshCalls = 0;
    int closeCalls = 0;
    const FrameBuffer* frame = nullptr;
    const Palette* palette = nullptr;
    std::string title;
    int widthAtOpen = 0;

    bool open(const FrameBuffer& shown, const Palette& colours, const char* name) override {
        ++openCalls;
        frame = &shown;
        palette = &colours;
        title = name;
        widthAtOpen = shown.width;
        return opens;
    }
    void refresh() override { ++refreshCalls; }
    int paletteChanges = 0;
    Palette lastPalette{};
    void setPalette(const Palette& colours) override {
        ++paletteChanges;
        lastPalette = colours;
    }
    void close() override { ++closeCalls; }
};

struct ModePalette {
    int driver;
    int mode;
    const Palette& (*palette)();
    int width;
};

TEST_F(GraphicsTest, OpeningAModeOpensTheWindowOnItsFrameAndPalette) {
    const ModePalette cases[] = {
        {svga16DriverNumber, 3, egaPalette, 640},
        {svga256DriverNumber, 1, vgaDefaultPalette, 640},
        {hercDriverNumber, 0, monochromePalette, 720},
    };
    for (const ModePalette& c : cases) {
        SCOPED_TRACE(c.driver);
        RecordingWindow window;
        setDisplayWindow(&window);
        openOk(c.driver, c.mode);
        EXPECT_EQ(window.openCalls, 1);
        EXPECT_EQ(window.frame, &lastDisplayFrame());
        EXPECT_EQ(window.widthAtOpen, c.width) << "the frame is sized before the window opens";
        EXPECT_EQ(*window.palette, c.palette());
        EXPECT_EQ(window.title, "Mirl Depthmaker");
        EXPECT_EQ(window.closeCalls, 0);
        closegraph();
        EXPECT_EQ(window.refreshCalls, 1) << "the finished picture is shown before it goes";
        EXPECT_EQ(window.closeCalls, 1);
        setDisplayWindow(nullptr);
    }
}

// setrgbpalette changes a colour of the 256-colour modes (the window is
// told, the picture keeps it) and of nothing else; getrgbcolour says how a
// colour looks in the mode open now.
TEST_F(GraphicsTest, SetrgbpaletteChangesTheColoursOfTheModesThatHaveAPalette) {
    struct Case {
        int driver, mode;
        bool palette;
    };
    const Case cases[] = {{svga256DriverNumber, 0, true},
                          {svga16DriverNumber, 0, false},
                          {hercDriverNumber, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        RecordingWindow window;
        setDisplayWindow(&window);
        openOk(c.driver, c.mode);
        EXPECT_EQ(hasrgbpalette(), c.palette);
        const uint32_t before = getrgbcolour(3);
        setrgbpalette(3, 0x12, 0x34, 0x56);
        setrgbpalette(4, 300, -5, 128); // channels kept to 0..255
        EXPECT_EQ(getrgbcolour(3), c.palette ? 0x123456u : before);
        EXPECT_EQ(window.paletteChanges, c.palette ? 2 : 0);
        if (c.palette) {
            EXPECT_EQ(window.lastPalette[3], 0x123456u);
            EXPECT_EQ(window.lastPalette[4], 0xFF0080u);
        }
        closegraph();
        EXPECT_EQ(lastDisplayPicture().palette[3], c.palette ? 0x123456u : before);
        // The next open starts from the mode's own palette again.
        openOk(c.driver, c.mode);
        EXPECT_EQ(getrgbcolour(3), before);
        closegraph();
        setDisplayWindow(nullptr);
    }
}

TEST_F(GraphicsTest, WindowThatCannotOpenMeansNoGraphicsHardware) {
    RecordingWindow window;
    window.opens = false;
    setDisplayWindow(&window);
    EXPECT_EQ(open(svga256DriverNumber, 1), grNotDetected);
    const int code = graphresult();
    EXPECT_EQ(code, grNotDetected);
    EXPECT_STREQ(grapherrormsg(code), "Graphics hardware not detected");
    EXPECT_EQ(openGraphicsDriver(), nullptr);
    closegraph();
    EXPECT_EQ(window.closeCalls, 0) << "a window that never opened is not closed";
}

TEST_F(GraphicsTest, InvalidModeIsReportedBeforeAnyWindowOpens) {
    RecordingWindow window;
    setDisplayWindow(&window);
    EXPECT_EQ(open(svga16DriverNumber, 1), grInvalidMode);
    EXPECT_EQ(window.openCalls, 0);
}

} // namespace
