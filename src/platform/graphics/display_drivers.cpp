// The three linked display drivers and the picture display. Each draws into
// a frame buffer of its mode's size; where a window is set the linked ones
// show that buffer as it is drawn.
#include <array>
#include <span>
#include <vector>

#include "platform/console/backend.h"
#include "platform/graphics/display_window.h"

namespace {

DisplayWindow* window = nullptr;

// What the terminal says while the picture is in its window.
constexpr const char* windowNotice =
    "The picture is in its own window: Esc stops the plot, then any key returns.";

struct DisplayDriver final : GraphicsDriver {
    const char* driverName;
    std::span<const DisplayMode> modes;
    const Palette& (*palette)();
    bool inWindow;
    FrameBuffer buffer;
    // The colours shown: the mode's palette from each open, as setrgbpalette
    // leaves it.
    Palette shown{};
    // The picture display's true-colour dots (DisplayPicture::trueColour),
    // empty unless it was provided with true colour.
    bool trueColour = false;
    std::vector<uint32_t> trueColourDots;

    DisplayDriver(const char* name, std::span<const DisplayMode> modeTable,
                  const Palette& (*modePalette)(), bool shownInWindow = true)
        : driverName(name), modes(modeTable), palette(modePalette), inWindow(shownInWindow) {}

    const char* name() const override { return driverName; }
    FrameBuffer& frame() override { return buffer; }
    void putPixel(int x, int y, uint8_t colour) override { buffer.at(x, y) = colour; }
    bool isFrameDevice() const override { return true; }
    uint32_t rgbOf(uint8_t colour) const override { return shown[colour]; }
    bool hasRgbPalette() const override { return buffer.colours == 256; }
    void setRgb(uint8_t colour, uint32_t rgb) override {
        shown[colour] = rgb;
        if (window && inWindow) window->setPalette(shown);
    }
    bool takesTrueColour() const override { return trueColour; }
    void putRowRgb(int x, int y, const uint32_t* colours, int count) override {
        uint32_t* dots = trueColourDots.data() + static_cast<std::size_t>(y) * buffer.width + x;
        for (int k = 0; k < count; ++k) dots[k] = trueColourSet | (colours[k] & 0xFFFFFF);
    }

    int open(int modeWord) override {
        if (modeWord < 0 || modeWord >= static_cast<int>(modes.size()) ||
            modes[modeWord].width == 0)
            return grInvalidMode;
        const DisplayMode& mode = modes[modeWord];
        buffer.reset(mode.width, mode.height, mode.colours);
        shown = palette();
        trueColourDots.clear();
        if (trueColour)
            trueColourDots.assign(static_cast<std::size_t>(mode.width) * mode.height, 0);
        if (window && inWindow) {
            if (!window->open(buffer, shown, "Mirl Depthmaker")) {
                const int error = window->failure();
                setGraphicsErrorText(error, window->failureText());
                return error;
            }
            hideTextScreen(window->coversTerminal() ? nullptr : windowNotice);
        }
        return grOk;
    }
    int close() override {
        lastDriver = this;
        if (window && inWindow) {
            window->refresh();
            window->close();
            showTextScreen();
            if (const char* lost = window->lostText()) {
                setGraphicsErrorText(grError, lost);
                return grError;
            }
        }
        return grOk;
    }
    static inline const DisplayDriver* lastDriver = nullptr;
};

// SVGA16 has no mode 1; its modes are 0 and 2 to 5.
constexpr std::array<DisplayMode, 6> svga16Modes{
    {{320, 200, 16}, {0, 0, 0}, {640, 350, 16}, {640, 480, 16}, {800, 600, 16}, {1024, 768, 16}}};
constexpr std::array<DisplayMode, 5> svga256Modes{
    {{320, 200, 256}, {640, 400, 256}, {640, 480, 256}, {800, 600, 256}, {1024, 768, 256}}};
constexpr std::array<DisplayMode, 1> hercModes{{{720, 348, 2}}};

DisplayDriver svga16Driver("SVGA16", svga16Modes, egaPalette);
DisplayDriver svga256Driver("SVGA256", svga256Modes, vgaDefaultPalette);
DisplayDriver hercDriver("HERC", hercModes, monochromePalette);

// The picture display: one mode, its size set before it is opened.
std::array<DisplayMode, 1> pictureModes{{{0, 0, 256}}};
DisplayDriver pictureDriver("PICTURE", pictureModes, vgaDefaultPalette, false);

// The display driver open now, else the one closed last, else nullptr.
const DisplayDriver* currentDisplay() {
    if (GraphicsDriver* open = openGraphicsDriver())
        for (DisplayDriver* display : {&svga16Driver, &svga256Driver, &hercDriver, &pictureDriver})
            if (open == display) return display;
    return DisplayDriver::lastDriver;
}

} // namespace

GraphicsDriver* svga16DriverImage() {
    return &svga16Driver;
}
GraphicsDriver* svga256DriverImage() {
    return &svga256Driver;
}
GraphicsDriver* hercDriverImage() {
    return &hercDriver;
}

void setDisplayWindow(DisplayWindow* newWindow) {
    window = newWindow;
}

const FrameBuffer& lastDisplayFrame() {
    static const FrameBuffer empty;
    const DisplayDriver* display = currentDisplay();
    return display ? display->buffer : empty;
}

void providePictureDriverFile(int width_px, int height_px, bool trueColour) {
    pictureModes[0] = {width_px, height_px, 256};
    pictureDriver.trueColour = trueColour;
    provideDriverFile(&pictureDriver);
}

namespace {
int plotColours = 0;
} // namespace

void setPlotColourLimit(int colours) {
    plotColours = colours;
}

int plotColourLimit() {
    return plotColours;
}

DisplayPicture lastDisplayPicture() {
    const DisplayDriver* display = currentDisplay();
    if (!display) return {};
    const FrameBuffer& frame = display->buffer;
    return {frame.width, frame.height, frame.pixels.data(), display->shown.data(),
            display->trueColourDots.empty() ? nullptr : display->trueColourDots.data()};
}
