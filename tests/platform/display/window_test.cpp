// The SDL2 window on SDL's dummy video driver: it opens at initgraph, shows
// the frame through the palette at a whole scale, hands its keys to the
// console and goes away at closegraph.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/console/backend.h"
#include "platform/display/sdl_display.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"
#include "support/headless.h"

namespace {

class DisplayWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        headless::start();
        registerfarbgidriver(svga16DriverImage());
        registerfarbgidriver(svga256DriverImage());
        registerfarbgidriver(hercDriverImage());
        useDisplayWindows();
        graphresult();
    }
    void TearDown() override {
        closegraph();
        setDisplayWindow(nullptr);
    }

    static void openMode(int driver, int mode) {
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk) << grapherrormsg(driver);
    }

    static void pushKeyPress(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void pushText(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void pushWindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    static void pushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // The key words the console has from the window now, without waiting.
    static std::vector<BiosKey> keysWaiting() {
        std::vector<BiosKey> keys;
        BiosKey key;
        while (biosKeyAvailable(key)) keys.push_back(biosReadKey());
        return keys;
    }
};

struct ShownMode {
    int driver;
    int mode;
    const Palette& (*palette)();
    int width;
    int height;
};

TEST_F(DisplayWindowTest, ShowsTheFrameThroughThePaletteAtAWholeScale) {
    // The dummy desktop is 1024 x 768: 320 x 200 doubles, the rest stay.
    const ShownMode modes[] = {
        {svga256DriverNumber, 0, vgaDefaultPalette, 320, 200},
        {svga256DriverNumber, 1, vgaDefaultPalette, 640, 400},
        {svga16DriverNumber, 2, egaPalette, 640, 350},
        {hercDriverNumber, 0, monochromePalette, 720, 348},
    };
    for (const ShownMode& m : modes) {
        SCOPED_TRACE(testing::Message() << "driver " << m.driver << " mode " << m.mode);
        openMode(m.driver, m.mode);
        const int colours = getmaxcolor() + 1;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; x += 1 + y % 3) putpixel(x, y, (x * 7 + y * 3) % colours);

        std::vector<uint32_t> shown;
        int width = 0, height = 0;
        ASSERT_TRUE(readShownPicture(shown, width, height)) << SDL_GetError();
        const int scale = displayScaleFactor(1024, 768, m.width, m.height);
        ASSERT_EQ(width, m.width * scale);
        ASSERT_EQ(height, m.height * scale);
        const FrameBuffer& frame = lastDisplayFrame();
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += shown[static_cast<std::size_t>(y) * width + x] !=
                         m.palette()[frame.at(x / scale, y / scale)];
        EXPECT_EQ(wrong, 0);
        closegraph();
    }
}

TEST_F(DisplayWindowTest, PictureFollowsTheDrawingWhileKeysArePolled) {
    openMode(svga256DriverNumber, 1);
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(readShownPicture(shown, width, height));
    EXPECT_EQ(shown[0], 0x000000u);
    putpixel(0, 0, 4);
    putpixel(639, 399, 44);
    keysWaiting(); // the plot's key poll between rows
    ASSERT_TRUE(readShownPicture(shown, width, height));
    EXPECT_EQ(shown[0], 0xAA0000u);
    EXPECT_EQ(shown[static_cast<std::size_t>(399) * width + 639], 0xFFFF00u);
}

struct KeyScript {
    const char* what;
    void (*push)();
    std::vector<BiosKey> words;
};

TEST_F(DisplayWindowTest, KeysTypedIntoTheWindowReachTheConsole) {
    const KeyScript scripts[] = {
        {"Esc", [] { pushKeyPress(SDLK_ESCAPE); }, {0x011B}},
        {"Enter", [] { pushKeyPress(SDLK_RETURN); }, {0x1C0D}},
        {"a typed: press then text",
         [] {
             pushKeyPress(SDLK_a);
             pushText("a");
         },
         {0x1E61}},
        {"Alt-X: its text is not a second key",
         [] {
             pushKeyPress(SDLK_x, KMOD_LALT);
             pushText("x");
         },
         {0x2D00}},
        {"text after Alt-X belongs to the next press",
         [] {
             pushKeyPress(SDLK_x, KMOD_LALT);
             pushText("x");
             pushKeyPress(SDLK_y);
             pushText("y");
         },
         {0x2D00, 0x1579}},
        {"arrows and F1",
         [] {
             pushKeyPress(SDLK_UP);
             pushKeyPress(SDLK_F1);
             pushKeyPress(SDLK_DOWN);
         },
         {0x4800, 0x3B00, 0x5000}},
        {"the close button is one Esc, the quit SDL may add is none",
         [] {
             pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
             pushQuit();
         },
         {0x011B}},
        {"exposure is no key", [] { pushWindowEvent(SDL_WINDOWEVENT_EXPOSED); }, {}},
    };
    openMode(svga256DriverNumber, 0);
    for (const KeyScript& script : scripts) {
        script.push();
        EXPECT_EQ(keysWaiting(), script.words) << script.what;
    }
}

TEST_F(DisplayWindowTest, KeyWaitTakesAKeyFromTheWindow) {
    openMode(svga16DriverNumber, 0);
    pushText("q");
    EXPECT_EQ(biosReadKey(), 0x1071);
    EXPECT_EQ(headless::exhaustedReads(), 0) << "the read did not fall through to the script";
}

// A key the window's last drawing before the console's sleep took off the
// connection: the connection shows nothing more, so the console must look
// again rather than sleep. The source looked at before the window brings
// the key as that drawing would, and stands for the sleep: it notes every
// wait it is asked for.
struct KeyDuringTheLastDrawing final : KeySource {
    bool pushed = false;
    std::vector<int> waits_ms;
    bool beforeWait() override {
        if (!pushed) {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            std::strncpy(event.text.text, "q", sizeof event.text.text - 1);
            pushed = SDL_PushEvent(&event) == 1;
        }
        return false;
    }
    bool pollKey(int timeout_ms, BiosKey&) override {
        if (timeout_ms != 0) waits_ms.push_back(timeout_ms);
        return false;
    }
};

TEST_F(DisplayWindowTest, KeyQueuedBeforeTheSleepEndsTheWaitAtOnce) {
    KeyDuringTheLastDrawing drawing;
    addKeySource(&drawing); // before the window: its turn comes first
    openMode(svga256DriverNumber, 0);
    const BiosKey key = biosReadKey();
    removeKeySource(&drawing);
    EXPECT_TRUE(drawing.pushed);
    EXPECT_EQ(key, 0x1071);
    EXPECT_EQ(drawing.waits_ms, std::vector<int>{}) << "the console slept with the key queued";
    EXPECT_EQ(headless::exhaustedReads(), 0);
}

TEST_F(DisplayWindowTest, AfterClosegraphTheWindowGivesNoKeys) {
    openMode(svga256DriverNumber, 0);
    pushText("a");
    closegraph(); // the key typed as the window went is dropped with it
    pushText("b");
    EXPECT_TRUE(keysWaiting().empty());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // A new mode opens a new window that works as the first did.
    openMode(svga256DriverNumber, 2);
    pushText("c");
    EXPECT_EQ(keysWaiting(), std::vector<BiosKey>{0x2E63});
    std::vector<uint32_t> shown;
    int width = 0, height = 0;
    ASSERT_TRUE(readShownPicture(shown, width, height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    closegraph();
    EXPECT_FALSE(readShownPicture(shown, width, height));
}

// What the environment names: no server at all, or one nobody serves (SDL
// would otherwise fall back on an invisible offscreen window).
struct AbsentServer {
    const char* what;
    const char* display;
    const char* waylandDisplay;
};

TEST_F(DisplayWindowTest, WithoutADisplayServerThatAnswersThereIsNoWindow) {
    const AbsentServer cases[] = {
        {"nothing named", nullptr, nullptr},
        {"an X display nobody serves", ":59999", nullptr},
        {"a Wayland display nobody serves", nullptr, "mirl-test-no-such-wayland"},
        {"both named, neither served", ":59999", "mirl-test-no-such-wayland"},
    };
    // Each in a process of its own, where SDL's video has not been started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const AbsentServer& server : cases) {
        EXPECT_EXIT(
            {
                unsetenv("SDL_VIDEODRIVER");
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                if (server.display) setenv("DISPLAY", server.display, 1);
                if (server.waylandDisplay) setenv("WAYLAND_DISPLAY", server.waylandDisplay, 1);
                // What the display choice asks at start-up: the next choice
                // (the picture in the terminal) is taken.
                if (displayServerReachable()) std::exit(2);
                int driver = svga256DriverNumber;
                int mode = 1;
                initgraph(&driver, &mode, "");
                const int code = graphresult();
                std::exit(
                    driver == grNotDetected && code == grNotDetected &&
                            std::strcmp(grapherrormsg(code), "Graphics hardware not detected") == 0
                        ? 0
                        : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << server.what;
    }
}

TEST_F(DisplayWindowTest, CtrlCInTheWindowEndsTheProgramAsSigintDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            openMode(svga256DriverNumber, 0);
            pushKeyPress(SDLK_c, KMOD_LCTRL);
            pushText("x"); // a key behind it is never read
            biosReadKey();
            std::exit(1);
        },
        ::testing::ExitedWithCode(130), "");
}

TEST_F(DisplayWindowTest, KeysBeyondAFullBufferAreLost) {
    openMode(svga256DriverNumber, 0);
    // One text event of 32 characters and more presses than the BIOS
    // buffer holds, all before the program looks.
    pushText("abcdefghijklmnopqrstuvwxyzABCDE");
    for (int i = 0; i < 20; ++i) pushKeyPress(SDLK_F2);
    const std::vector<BiosKey> keys = keysWaiting();
    ASSERT_EQ(keys.size(), biosKeyBufferKeys);
    EXPECT_EQ(keys.front(), 0x1E61);            // 'a'
    EXPECT_EQ(keys.back(), biosKey(0x18, 'o')); // the 15th character
    pushKeyPress(SDLK_F1);                      // room again
    EXPECT_EQ(keysWaiting(), std::vector<BiosKey>{0x3B00});
}

} // namespace

// SDL's video keeps a D-Bus connection for the life of the process; where
// D-Bus tried to reach its bus through an X display nobody serves, the
// leak checker of the sanitizer build reports what it kept.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
