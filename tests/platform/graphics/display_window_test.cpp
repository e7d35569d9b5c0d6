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
        EXPECT_EQ(window.palette, &c.palette());
        EXPECT_EQ(window.title, "Mirl Depthmaker");
        EXPECT_EQ(window.closeCalls, 0);
        closegraph();
        EXPECT_EQ(window.refreshCalls, 1) << "the finished picture is shown before it goes";
        EXPECT_EQ(window.closeCalls, 1);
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
