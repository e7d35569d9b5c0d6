// The display window: an SDL2 window showing the display drivers' frame
// buffer through the mode's palette, enlarged by a whole factor with square
// pixels so that every frame pixel is an exact block on the screen.
//
// Drawing never calls SDL: putpixel only writes the frame buffer. The window
// catches up whenever the console looks for keys (once per row while a
// picture is plotted) and before the console sleeps: at most about 60 times a
// second while plotting, it compares the frame with a copy of what it showed
// last, converts the rows that changed and presents the picture. The same
// look turns the window's key presses and text into BIOS key words for the
// console's key buffer; the window's close button counts as Esc.
//
// The window is one of the console's key sources. On X11 the console sleeps
// on the display connection's descriptor together with the terminal's, so an
// idle window costs no processor time; under other video drivers the window
// waits for events itself (SDL_WaitEventTimeout), in short turns.
//
// SDL's video part is started at the first open and kept for the rest of the
// run. It is not stopped at exit: after a lost X connection Xlib exits the
// program itself, and shutting SDL's video down from an exit handler then
// hangs inside Xlib. SDL_Quit is never called either, as the speaker uses
// SDL audio in the same process. SDL's own SIGINT/SIGTERM handlers are kept
// off, so that the console's handling of those signals stays in force.
#include "platform/display/sdl_display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/console/backend.h"
#include "platform/console/bios_keys.h"
#include "platform/display/sdl_keys.h"
#include "platform/graphics/display_window.h"

namespace {

constexpr Uint64 refreshInterval_ms = 16; // about 60 pictures a second
constexpr int desktopShareNumerator = 9;  // the window keeps within 9/10 of the desktop
constexpr int desktopShareDenominator = 10;
constexpr BiosKey escapeKey = biosKeyWord(scanEscape, BiosShift::plain).word;

class SdlDisplayWindow final : public DisplayWindow, public KeySource {
  public:
    bool open(const FrameBuffer& frame, const Palette& palette, const char* title) override;
    void refresh() override { present(true); }
    void close() override;

    // The key source's work: events in, picture out, one key handed on.
    int waitDescriptor() override { return window_ ? connectionFd_ : asksToWait; }
    bool pollKey(int timeout_ms, BiosKey& key) override;
    void beforeWait() override { present(true); }
    bool readPicture(std::vector<uint32_t>& pixels, int& width, int& height);

  private:
    bool startVideo();
    void pumpEvents();
    void present(bool now);

    const FrameBuffer* frame_ = nullptr;
    Palette palette_{};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint8_t> shown_;      // the frame as last presented
    std::vector<uint32_t> rowPixels_; // one converted row
    bool everPresented_ = false;
    bool exposed_ = false;
    Uint64 lastCheck_ms_ = 0; // when the frame was last compared with the window
    std::deque<BiosKey> keys_;
    bool textBelongsToKeyPress_ = false;
    bool videoStarted_ = false;
    int connectionFd_ = asksToWait; // the X connection, when there is one
};

SdlDisplayWindow theWindow;

// The descriptor of the display connection the window's events come by, or
// KeySource::asksToWait when the video driver does not say.
int connectionDescriptor(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return KeySource::asksToWait;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#endif
    return KeySource::asksToWait;
}

bool SdlDisplayWindow::startVideo() {
    if (videoStarted_) return true;
    if (!displayServerReachable()) return false;
    // SIGINT and SIGTERM stay the console's: it ends the program cleanly.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    return true;
}

bool SdlDisplayWindow::open(const FrameBuffer& frame, const Palette& palette, const char* title) {
    if (window_) close();
    if (frame.width <= 0 || frame.height <= 0 || !startVideo()) return false;

    SDL_DisplayMode desktop{};
    int scale = 1;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        scale = displayScaleFactor(desktop.w, desktop.h, frame.width, frame.height);

    // Nearest-pixel scaling: the blocks keep the frame's exact colours.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               frame.width * scale, frame.height * scale, SDL_WINDOW_SHOWN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_)
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
    if (!texture_) {
        close();
        return false;
    }

    frame_ = &frame;
    palette_ = palette;
    shown_.assign(frame.pixels.size(), 0);
    rowPixels_.assign(static_cast<std::size_t>(frame.width), 0);
    everPresented_ = false;
    exposed_ = false;
    lastCheck_ms_ = 0;
    keys_.clear();
    textBelongsToKeyPress_ = false;
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    present(true);
    connectionFd_ = connectionDescriptor(window_);
    addKeySource(this);
    return true;
}

void SdlDisplayWindow::close() {
    removeKeySource(this);
    connectionFd_ = asksToWait;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    frame_ = nullptr;
    keys_.clear();
    if (videoStarted_) {
        // Keys typed into the window as it closed are not the text screen's.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

void SdlDisplayWindow::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN: {
            BiosKey word;
            textBelongsToKeyPress_ = false;
            if (biosKeyFromKeyPress(event.key.keysym.sym, event.key.keysym.mod, word)) {
                keys_.push_back(word);
                // Whatever text this press also types (Alt+X gives "x") is
                // already in the word.
                textBelongsToKeyPress_ = true;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            if (textBelongsToKeyPress_) break;
            std::vector<BiosKey> words;
            biosKeysFromText(event.text.text, words);
            keys_.insert(keys_.end(), words.begin(), words.end());
            break;
        }
        case SDL_QUIT:
            keys_.push_back(escapeKey);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) keys_.push_back(escapeKey);
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                exposed_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            exposed_ = true;
            break;
        default:
            break;
        }
    }
}

// Shows the frame when it changed since it was last shown (or the window
// lost its contents); unless `now`, looks no more often than
// refreshInterval_ms.
void SdlDisplayWindow::present(bool now) {
    if (!frame_ || !texture_) return;
    const Uint64 now_ms = SDL_GetTicks64();
    if (!now && everPresented_ && now_ms - lastCheck_ms_ < refreshInterval_ms) return;
    lastCheck_ms_ = now_ms;

    const int width = frame_->width;
    const std::size_t rowBytes = static_cast<std::size_t>(width);
    int firstChanged = -1;
    int lastChanged = -1;
    for (int y = 0; y < frame_->height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * rowBytes;
        if (!everPresented_ || std::memcmp(&frame_->pixels[start], &shown_[start], rowBytes) != 0) {
            if (firstChanged < 0) firstChanged = y;
            lastChanged = y;
        }
    }
    if (firstChanged < 0 && !exposed_) return;

    for (int y = firstChanged; y >= 0 && y <= lastChanged; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * rowBytes;
        std::memcpy(&shown_[start], &frame_->pixels[start], rowBytes);
        for (int x = 0; x < width; ++x)
            rowPixels_[x] = 0xFF000000u | palette_[frame_->pixels[start + x]];
        const SDL_Rect row{0, y, width, 1};
        SDL_UpdateTexture(texture_, &row, rowPixels_.data(), width * 4);
    }
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    everPresented_ = true;
    exposed_ = false;
}

bool SdlDisplayWindow::pollKey(int timeout_ms, BiosKey& key) {
    if (!window_) return false;
    if (keys_.empty()) {
        pumpEvents();
        present(false);
    }
    if (keys_.empty() && timeout_ms != 0 && connectionFd_ < 0) {
        // No descriptor to sleep on: SDL's own wait, then the events.
        SDL_WaitEventTimeout(nullptr, timeout_ms);
        pumpEvents();
    }
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

bool SdlDisplayWindow::readPicture(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_) return false;
    present(true);
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // The picture is drawn again first: a presented back buffer is undefined.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    const int result = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                            pixels.data(), width * 4);
    SDL_RenderPresent(renderer_);
    if (result != 0) return false;
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return true;
}

} // namespace

bool displayServerReachable() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int displayScaleFactor(int desktopWidth, int desktopHeight, int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const int byWidth = desktopWidth * desktopShareNumerator / desktopShareDenominator / width;
    const int byHeight = desktopHeight * desktopShareNumerator / desktopShareDenominator / height;
    return std::max(1, std::min(byWidth, byHeight));
}

bool readShownPicture(std::vector<uint32_t>& pixels, int& width, int& height) {
    return theWindow.readPicture(pixels, width, height);
}

void useDisplayWindows() {
    setDisplayWindow(&theWindow);
}
