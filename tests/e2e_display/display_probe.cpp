// A small program for the window tests under Xvfb.
//
//   display_probe show DRIVER MODE PICTURE DIR
//     Opens the display mode in its SDL2 window, draws PICTURE ("pattern":
//     a known picture of every colour, put pixel by pixel; "stereogram": a
//     stereogram of a small elevation map, plotted by the engine), writes the
//     frame with its palette applied to DIR/frame.ppm and then DIR/ready,
//     and reads keys as the system does (keyWaiting, then readKey). Each key
//     is appended to DIR/keys as its KeyCode; Esc ends it (exit 0). When
//     initgraph fails it prints "initgraph CODE TEXT" and exits with 3; with
//     no key for a minute it exits with 4.
//   display_probe features
//     Prints "engine" when the probe can plot stereograms, else "pattern".
//   display_probe close WINDOW
//     Asks the X window WINDOW (its id, as xdotool gives it) to close, as a
//     window manager does when its close button is clicked: a
//     WM_DELETE_WINDOW message. (xdotool can only destroy or kill it.)
//   display_probe compare SHOT FRAME [TOLERANCE]
//     Exit 0 when the screenshot SHOT (a PPM) is FRAME (a PPM) enlarged by a
//     whole factor, every pixel of every block the frame pixel's colour
//     (each channel within TOLERANCE of it, 0 unless given: a sixel terminal
//     is given colours in percent).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/backend.h"
#include "platform/display/sdl_display.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"

#ifdef MIRL_PROBE_WITH_ENGINE
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/random_generator.h"
#include "engine/stereogram.h"
#include "platform/dos/dos_files.h"
#include "tui/keyboard.h"
#endif

// close_window.cpp (apart: Xlib's names clash with the system's).
int closeWindow(const char* windowId);

namespace {

constexpr int keyWaitLimit_s = 60;
constexpr int keyPoll_ms = 5;

// The console behind the probe: no terminal, so no keys of its own; a wait
// just sleeps while the window's keys are polled.
struct WindowOnlyConsole final : ConsoleBackend {
    bool pollKey(int timeout_ms, BiosKey&) override {
        if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return false;
    }
    void sleep(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

// The system's key calls where the text toolkit is linked; the BIOS calls
// they are made of where it is not.
int16_t keyWaitingNow() {
#ifdef MIRL_PROBE_WITH_ENGINE
    return keyWaiting();
#else
    BiosKey key;
    if (!biosKeyAvailable(key)) return 0;
    return (key & 0xFF) ? (key & 0xFF) : -(key >> 8);
#endif
}
int16_t readKeyNow() {
#ifdef MIRL_PROBE_WITH_ENGINE
    return readKey();
#else
    const BiosKey key = biosReadKey();
    return (key & 0xFF) ? (key & 0xFF) : -(key >> 8);
#endif
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
};

bool writePpm(const std::string& path, const Image& image) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", image.width, image.height);
    for (uint32_t pixel : image.pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0;
}

// Reads a binary PPM (P6, maxval 255), comments allowed in the header.
bool readPpm(const std::string& path, Image& image) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    auto number = [in](int& value) {
        int c = std::fgetc(in);
        while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (c == '#')
                while (c != '\n' && c != EOF) c = std::fgetc(in);
            c = std::fgetc(in);
        }
        if (c < '0' || c > '9') return false;
        value = 0;
        while (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            c = std::fgetc(in);
        }
        return true; // the one blank after the number is consumed
    };
    int maxValue = 0;
    const bool header = std::fgetc(in) == 'P' && std::fgetc(in) == '6' && number(image.width) &&
                        number(image.height) && number(maxValue) && maxValue == 255 &&
                        image.width > 0 && image.height > 0;
    bool complete = false;
    if (header) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(image.width) * image.height * 3);
        complete = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
        image.pixels.resize(bytes.size() / 3);
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] =
                uint32_t{bytes[i * 3]} << 16 | uint32_t{bytes[i * 3 + 1]} << 8 | bytes[i * 3 + 2];
    }
    std::fclose(in);
    return complete;
}

const Palette& paletteFor(int colours) {
    if (colours <= 2) return monochromePalette();
    if (colours <= 16) return egaPalette();
    return vgaDefaultPalette();
}

// Every colour of the device in bands, a checkerboard, a one-pixel frame
// round the edge and single pixels near the corners: wrong scaling, a shift
// by one, a wrong palette entry or a lost row all show.
void drawPattern() {
    const int width = getmaxx() + 1;
    const int height = getmaxy() + 1;
    const int colours = getmaxcolor() + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int colour;
            if (y < height / 2)
                colour = (x * colours / width + (y / 16) * 7) % colours;
            else
                colour = ((x / 3 + y / 3) & 1) ? colours - 1 : (y % colours);
            putpixel(x, y, colour);
        }
    for (int x = 0; x < width; ++x) {
        putpixel(x, 0, 1);
        putpixel(x, height - 1, 1);
    }
    for (int y = 0; y < height; ++y) {
        putpixel(0, y, 1);
        putpixel(width - 1, y, 1);
    }
    putpixel(2, 2, colours - 1);
    putpixel(width - 3, height - 3, colours > 2 ? 2 : 0);
}

#ifdef MIRL_PROBE_WITH_ENGINE
// A 240 x 160 map, 8-bit samples: a raised square on a gentle slope.
bool writeElevationMap(const std::string& path) {
    constexpr int16_t width = 240, length = 160, dataSize = 1, maxValue = 255;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const int16_t header[4] = {width, length, dataSize, maxValue};
    for (int16_t word : header) {
        std::fputc(word & 0xFF, out);
        std::fputc((word >> 8) & 0xFF, out);
    }
    for (int y = 0; y < length; ++y)
        for (int x = 0; x < width; ++x) {
            const bool square = x >= 80 && x < 160 && y >= 40 && y < 120;
            std::fputc(square ? 255 : x / 2, out);
        }
    return std::fclose(out) == 0;
}

bool drawStereogram(const std::string& dir) {
    const std::string mapPath = dir + "/probe.raw";
    if (!writeElevationMap(mapPath)) return false;
    ElevationFile* file = dos::fopen(mapPath.c_str(), "rb");
    if (!file) return false;
    readElevationHeader(file, &elevationHeader);
    isPrinter = 0;
    plotSettings.maxColors = static_cast<int16_t>(std::min(16, getmaxcolor() + 1));
    seedGenerator(1234);
    const int16_t plotted = plotStereogram(file, elevationHeader.width, elevationHeader.length,
                                           elevationHeader.dataSize, 40, 12);
    dos::fclose(file);
    return plotted == 1;
}
#endif

bool touch(const std::string& path) {
    FILE* out = std::fopen(path.c_str(), "wb");
    return out && std::fclose(out) == 0;
}

int show(int driver, int mode, const std::string& picture, const std::string& dir) {
    static WindowOnlyConsole console;
    setConsoleBackend(&console);
    registerfarbgidriver(svga16DriverImage());
    registerfarbgidriver(svga256DriverImage());
    registerfarbgidriver(hercDriverImage());
    useDisplayWindows();

    initgraph(&driver, &mode, "");
    const int code = graphresult();
    if (code != grOk) {
        std::printf("initgraph %d %s\n", code, grapherrormsg(code));
        return 3;
    }
    if (picture == "pattern") {
        drawPattern();
    } else if (picture == "stereogram") {
#ifdef MIRL_PROBE_WITH_ENGINE
        if (!drawStereogram(dir)) {
            std::fprintf(stderr, "display_probe: the stereogram could not be plotted\n");
            closegraph();
            return 2;
        }
#else
        std::fprintf(stderr, "display_probe: built without the engine\n");
        closegraph();
        return 2;
#endif
    } else {
        std::fprintf(stderr, "display_probe: unknown picture %s\n", picture.c_str());
        closegraph();
        return 2;
    }

    const FrameBuffer& frame = lastDisplayFrame();
    const Palette& palette = paletteFor(frame.colours);
    Image expected{frame.width, frame.height, {}};
    for (uint8_t index : frame.pixels) expected.pixels.push_back(palette[index]);
    if (!writePpm(dir + "/frame.ppm", expected) || !touch(dir + "/ready")) return 2;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keyWaitLimit_s);
    for (;;) {
        if (keyWaitingNow() != 0) {
            const int16_t key = readKeyNow();
            FILE* keys = std::fopen((dir + "/keys").c_str(), "ab");
            if (keys) {
                std::fprintf(keys, "%d\n", key);
                std::fclose(keys);
            }
            if (key == 27) break;
        } else {
            delay(keyPoll_ms);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            closegraph();
            return 4;
        }
    }
    closegraph();
    return 0;
}

bool sameColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
        const int difference =
            static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (std::abs(difference) > tolerance) return false;
    }
    return true;
}

int compare(const std::string& shotPath, const std::string& framePath, int tolerance) {
    Image shot, frame;
    if (!readPpm(shotPath, shot) || !readPpm(framePath, frame)) {
        std::printf("unreadable picture\n");
        return 2;
    }
    if (shot.width % frame.width != 0 || shot.height % frame.height != 0 ||
        shot.width / frame.width != shot.height / frame.height) {
        std::printf("screenshot %dx%d is no whole enlargement of %dx%d\n", shot.width, shot.height,
                    frame.width, frame.height);
        return 1;
    }
    const int scale = shot.width / frame.width;
    long wrong = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t want =
                frame.pixels[static_cast<std::size_t>(y / scale) * frame.width + x / scale];
            if (!sameColour(shot.pixels[static_cast<std::size_t>(y) * shot.width + x], want,
                            tolerance)) {
                if (wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    std::printf("scale %d, %ld pixels differ", scale, wrong);
    if (wrong) std::printf(" (first at %d,%d)", firstX, firstY);
    std::printf("\n");
    return wrong == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "show") == 0)
        return show(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 0);
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) return closeWindow(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "features") == 0) {
#ifdef MIRL_PROBE_WITH_ENGINE
        std::puts("engine");
#else
        std::puts("pattern");
#endif
        return 0;
    }
    std::fprintf(stderr, "usage: display_probe show DRIVER MODE pattern|stereogram DIR\n"
                         "       display_probe compare SHOT.ppm FRAME.ppm [TOLERANCE]\n"
                         "       display_probe close WINDOW\n");
    return 2;
}
