/*
 * Plays animation frames in a 256-colour display mode, centred and timed against a steady clock. A
 * successful open has to come before late and show, because it picks the mode, works out the
 * margins, sizes the row buffer and sets the start time the others count from. Due times are the
 * start plus the index times the period, so the caller passes an index that keeps growing over
 * repeated passes. show draws a frame and holds it until the next one is due or a key arrives,
 * while late lets the caller skip a frame beforehand.
 */
#include "app/animate_show.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "app/plot_run.h"
#include "devices/device_table.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tui/keyboard.h"

namespace {

constexpr std::string_view showDeviceName = "VGA 256";
constexpr int showColours = 256;

// A display row's size, from its resolution's name ("SVGA 640x480").
bool modeSize(const DeviceEntry& row, int& width, int& height) {
    const std::string_view name = row.resolutionName;
    const std::size_t times = name.find('x');
    // Without an 'x' the name gives no size, and modeHolding passes over the row.
    if (times == std::string_view::npos) return false;
    // Walks back from the 'x' over the digits: in "SVGA 640x480" the 'x' is at 8 and the walk
    // stops at 5, giving 640, while atoi reads 480 after it. With no digit on a side atoi yields
    // 0, which the last test refuses.
    std::size_t digits = times;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    width = std::atoi(std::string(name.substr(digits, times - digits)).c_str());
    height = std::atoi(std::string(name.substr(times + 1)).c_str());
    return width > 0 && height > 0;
}

// The device table's row of the smallest 256-colour mode that holds the
// frame, or -1; `largest` says the largest there is.
int modeHolding(int width, int height, std::string& largest) {
    int best = -1, bestArea = 0;
    for (int entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[static_cast<std::size_t>(entry)];
        int w = 0, h = 0;
        if (row.deviceName != showDeviceName || !modeSize(row, w, h)) continue;
        largest = std::to_string(w) + " x " + std::to_string(h);
        // Both sides must fit, as a large area alone could still be too narrow. The strict
        // comparison keeps the earlier row when two modes have equal areas.
        if (w >= width && h >= height && (best < 0 || w * h < bestArea)) {
            best = entry;
            bestArea = w * h;
        }
    }
    return best;
}

} // namespace

AnimationShow::~AnimationShow() {
    if (open_) closegraph();
}

bool AnimationShow::open(int width, int height, int framesPerSecond, std::string* why) {
    std::string largest;
    const int entry = modeHolding(width, height, largest);
    if (entry < 0) {
        if (why)
            *why = "--show plays frames of at most " + largest + ", not " + std::to_string(width) +
                   " x " + std::to_string(height);
        return false;
    }
    registerDisplayDrivers();
    const DeviceEntry& row = DeviceTable[static_cast<std::size_t>(entry)];
    int driver = getDriverSlot(static_cast<int16_t>(entry));
    int mode = modeWord(row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk) {
        if (why)
            *why = std::string("GRAPHICS ERROR: ") + grapherrormsg(code) +
                   (code == grNotDetected
                        ? " (--show needs a display server, or a terminal that draws pictures)"
                        : "");
        return false;
    }
    // Set only once the display has opened, so the destructor does not close one that failed to
    // open.
    open_ = true;
    // getmaxx and getmaxy give the last coordinate, hence the + 1. A frame of 600 x 400 in a 640 x
    // 480 mode gets margins of 20 and 40.
    left_ = (getmaxx() + 1 - width) / 2;
    top_ = (getmaxy() + 1 - height) / 2;
    row_.resize(static_cast<std::size_t>(width));
    // The rate divides here, so it must be above zero; 25 frames a second give a period of 40 ms.
    period_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond));
    start_ = std::chrono::steady_clock::now();
    return true;
}

std::chrono::steady_clock::time_point AnimationShow::due(long index) const {
    return start_ + period_ * index;
}

bool AnimationShow::late(long index) const {
    // A frame is late when its successor's time has passed, not its own. At 40 ms a frame, frame 3
    // is due at 120 ms and late only after 160 ms.
    return std::chrono::steady_clock::now() > due(index + 1);
}

bool AnimationShow::show(const AnimationFrame& frame, long index) {
    const FrameColours colours = frameColours(frame, showColours, reduced_);
    // Only a palette from a frame whose colours were not exact is kept for the next frameColours
    // call; an exact frame leaves the kept one as it was.
    if (!colours.exact) reduced_ = colours.palette;
    // The display's palette is rewritten only when it differs from the one last set.
    if (colours.palette != shownPalette_) {
        for (std::size_t k = 0; k < colours.palette.size(); ++k)
            setrgbpalette(static_cast<int>(k), static_cast<int>(colours.palette[k] >> 16 & 0xFF),
                          static_cast<int>(colours.palette[k] >> 8 & 0xFF),
                          static_cast<int>(colours.palette[k] & 0xFF));
        shownPalette_ = colours.palette;
    }
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* indices = colours.indices.data() + static_cast<std::size_t>(y) * frame.width;
        // Widens the byte indices to the 16-bit values of the row buffer. The buffer has the width
        // given to open, so a frame must not be wider than that.
        std::copy_n(indices, frame.width, row_.begin());
        putpixelRow(left_, top_ + y, row_.data(), frame.width);
    }
    // The frame is shown by the wait; a key ends the play.
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto next = due(index + 1);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        // The clamp matters when drawing overran the period: a negative remainder cast to unsigned
        // would become a very long wait. A key is still looked for after a wait of 0.
        waitForKeyOrTimeout(static_cast<unsigned>(std::max<long>(0, left.count())));
        if (keyWaiting() != 0) {
            readKey();
            return false;
        }
        // The wait may end early, as milliseconds are rounded down, so the loop goes round until
        // the due time is really reached.
        if (std::chrono::steady_clock::now() >= next) return true;
    }
}
