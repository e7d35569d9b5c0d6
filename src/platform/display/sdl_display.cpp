// The display window: an SDL2 window showing the display drivers' frame
// buffer through the mode's palette, enlarged by a whole factor with square
// pixels so that every frame pixel is an exact block on the screen.
//
// The picture goes to the window's own surface (SDL_GetWindowSurface): the
// changed rows are converted through the palette into a frame-sized surface
// and blitted, enlarged with nearest-pixel scaling, onto the window's; no
// renderer, so no OpenGL context and its hundred megabytes. What a window
// costs is its surface and the frame-sized copies.
//
// Drawing never calls SDL: putpixel only writes the frame buffer. The window
// catches up whenever the console looks for keys (once per row while a
// picture is plotted) and before the console sleeps: at most about 60 times a
// second while plotting, it compares the frame with a copy of what it showed
// last, converts the rows that changed and presents them. The same look
// turns the window's key presses and text into BIOS key words for the
// window's own key queue, bounded as the BIOS buffer is; the window's close
// button counts as one Esc, and Ctrl-C ends the program as at the terminal.
//
// The window is one of the console's key sources. On X11 the console sleeps
// on the display connection's descriptor together with the terminal's, so an
// idle window costs no processor time; under other video drivers the window
// waits for events itself (SDL_WaitEventTimeout), in short turns.
//
// Only a display server that answers counts: SDL is asked for the driver of
// the server the environment names (x11 for DISPLAY, wayland for
// WAYLAND_DISPLAY) and nothing else, so that an X display nobody serves makes
// initgraph fail instead of falling back on an invisible offscreen window. A
// driver the user names in SDL_VIDEODRIVER is used as asked.
//
// SDL's video part is started when the display back end is chosen (the
// question whether a display server answers) or at the first open, and kept
// for the rest of the run. It is not stopped at exit: shutting SDL's video
// down over a lost X connection hangs inside Xlib (a lost connection ends
// the picture instead, and no window opens again in that run). SDL_Quit is never called either, as
// the speaker uses SDL audio in the same process. SDL's own SIGINT/SIGTERM handlers are kept off,
// so that the console's handling of those signals stays in force.
#include "platform/display/sdl_display.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/console/backend.h"
#include "platform/console/bios_keys.h"
#include "platform/display/sdl_keys.h"
#include "platform/display/server_probe.h"
#include "platform/graphics/display_window.h"

namespace {

constexpr Uint64 refreshInterval_ms = 16; // about 60 pictures a second
constexpr int desktopShareNumerator = 9;  // the window keeps within 9/10 of the desktop
constexpr int desktopShareDenominator = 10;
constexpr BiosKey escapeKey = biosKeyWord(scanEscape, BiosShift::plain).word;

bool namedInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The video drivers that reach a display server the environment names, in
// the order SDL itself would try them.
struct ServerDriver {
    const char* environment;
    const char* driver;
};
constexpr ServerDriver serverDrivers[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};

// A lost X connection (the window killed by the window manager, the server
// gone): Xlib calls its I/O error handler, then its exit handler, which
// would end the program with status 1 and its message on the alternate
// screen. The handlers here only note the loss: the window then ends as a
// closed one does, and the loss is told on the text screen. Xlib's own
// functions are looked up in the library SDL loaded (the program links
// none); the exit handler needs libX11 1.7 or later, else Xlib's exit
// stays.
volatile bool connectionLost = false;
constexpr const char* connectionLostText = "The window's display connection was lost";

#if defined(SDL_VIDEO_DRIVER_X11)
int noteLostConnection(Display*) {
    connectionLost = true;
    return 0;
}
void keepRunningAfterLoss(Display*, void*) {
    connectionLost = true;
}

void watchConnection(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
        return;
    using ExitHandler = void (*)(Display*, void*);
    using SetExitHandler = void (*)(Display*, ExitHandler, void*);
    using IoHandler = int (*)(Display*);
    using SetIoHandler = IoHandler (*)(IoHandler);
    // The Xlib SDL loaded already (locally: not in the global scope).
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    auto setExitHandler = reinterpret_cast<SetExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    auto setIoHandler = reinterpret_cast<SetIoHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    dlclose(xlib); // SDL holds it still
    if (!setExitHandler || !setIoHandler) return;
    setIoHandler(noteLostConnection);
    setExitHandler(info.info.x11.display, keepRunningAfterLoss, nullptr);
}
#else
void watchConnection(SDL_Window*) {}
#endif

class SdlDisplayWindow final : public DisplayWindow, public KeySource {
  public:
    bool open(const FrameBuffer& frame, const Palette& palette, const char* title) override;
    // Every row is converted again at the next present.
    void setPalette(const Palette& palette) override {
        palette_ = palette;
        everPresented_ = false;
    }
    void refresh() override { present(true); }
    void close() override;

    // The key source's work: events in, picture out, one key handed on.
    int waitDescriptor() override { return window_ ? connectionFd_ : asksToWait; }
    bool pollKey(int timeout_ms, BiosKey& key) override;
    bool beforeWait() override;
    bool readPicture(std::vector<uint32_t>& pixels, int& width, int& height);
    // SDL's video on a display server that answers; started once, kept.
    bool startVideo();
    const char* lostText() const override { return lost_ ? connectionLostText : nullptr; }
    const char* failureText() const override {
        return connectionLost ? connectionLostText : nullptr;
    }

  private:
    void pumpEvents();
    void present(bool now);

    const FrameBuffer* frame_ = nullptr;
    Palette palette_{};
    SDL_Window* window_ = nullptr;
    SDL_Surface* converted_ = nullptr; // the frame through the palette, frame-sized
    int scale_ = 1;
    std::vector<uint8_t> shown_; // the frame as last presented
    bool everPresented_ = false;
    bool exposed_ = false;
    Uint64 lastCheck_ms_ = 0; // when the frame was last compared with the window
    KeyQueue keys_;
    bool textBelongsToKeyPress_ = false;
    bool videoStarted_ = false;
    bool lost_ = false;             // the display connection went while the window was open
    bool lossTold_ = false;         // the Esc it counts as is in the keys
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

// Starts SDL's video on a display server that answers. Without one SDL
// would fall back on an invisible offscreen window, or on driving the
// console's graphics hardware itself (KMS/DRM) under the terminal, neither
// of which is a window; so only the driver of a server the environment
// names is tried, and only a connection it made counts.
bool SdlDisplayWindow::startVideo() {
    if (videoStarted_) return true;
    // The environment first: where it names no server and no driver, SDL is
    // not even loaded.
    const bool driverNamed = namedInEnvironment("SDL_VIDEODRIVER");
    bool serverNamed = false;
    for (const ServerDriver& server : serverDrivers)
        serverNamed = serverNamed || namedInEnvironment(server.environment);
    if (!driverNamed && !serverNamed) return false;
    // SIGINT and SIGTERM stay the console's: it ends the program cleanly.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface in memory, sent by the X server's own means: SDL
    // would otherwise keep it as a texture of an OpenGL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the window is the program's business (one Esc), not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (driverNamed) {
        videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return videoStarted_;
    }
    for (const ServerDriver& server : serverDrivers) {
        if (!namedInEnvironment(server.environment)) continue;
        // A server that never answers would hold SDL for good.
        if (!displayServerAnswers(server.environment)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, server.driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
        const char* running = SDL_GetCurrentVideoDriver();
        if (running && std::strcmp(running, server.driver) == 0) {
            videoStarted_ = true;
            return true;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return false;
}

bool SdlDisplayWindow::open(const FrameBuffer& frame, const Palette& palette, const char* title) {
    if (window_) close();
    if (connectionLost) return false; // no window on a dead connection
    if (frame.width <= 0 || frame.height <= 0 || !startVideo()) return false;

    SDL_DisplayMode desktop{};
    scale_ = 1;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        scale_ = displayScaleFactor(desktop.w, desktop.h, frame.width, frame.height);

    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               frame.width * scale_, frame.height * scale_, SDL_WINDOW_SHOWN);
    if (!window_) return false;
    converted_ =
        SDL_CreateRGBSurfaceWithFormat(0, frame.width, frame.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!converted_ || !SDL_GetWindowSurface(window_)) {
        close();
        return false;
    }

    frame_ = &frame;
    palette_ = palette;
    shown_.assign(frame.pixels.size(), 0);
    everPresented_ = false;
    exposed_ = false;
    lastCheck_ms_ = 0;
    keys_.clear();
    textBelongsToKeyPress_ = false;
    SDL_StartTextInput();
    SDL_RaiseWindow(window_);
    present(true);
    connectionFd_ = connectionDescriptor(window_);
    watchConnection(window_);
    lost_ = false;
    addKeySource(this);
    return true;
}

void SdlDisplayWindow::close() {
    removeKeySource(this);
    connectionFd_ = asksToWait;
    if (converted_) SDL_FreeSurface(converted_);
    // Over a dead connection SDL would wait for good for the server to
    // confirm the window's end: the window is left as it is, and SDL's
    // video with it, for the rest of the run.
    if (window_ && !connectionLost) SDL_DestroyWindow(window_); // its surface goes with it
    lost_ = window_ && connectionLost;
    converted_ = nullptr;
    window_ = nullptr;
    frame_ = nullptr;
    keys_.clear();
    if (videoStarted_ && !connectionLost) {
        // Keys typed into the window as it closed are not the text screen's.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

void SdlDisplayWindow::pumpEvents() {
    if (connectionLost) {
        // As the close button: one Esc, once.
        if (!lossTold_) takeTypedKey(keys_, escapeKey);
        lossTold_ = true;
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN: {
            BiosKey word;
            textBelongsToKeyPress_ = false;
            if (biosKeyFromKeyPress(event.key.keysym.sym, event.key.keysym.mod, word)) {
                takeTypedKey(keys_, word);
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
            for (BiosKey word : words) takeTypedKey(keys_, word);
            break;
        }
        case SDL_WINDOWEVENT:
            // The close button. (SDL may also report a quit for it, which
            // is no second key.)
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) takeTypedKey(keys_, escapeKey);
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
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
    if (!frame_ || !converted_) return;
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
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;

    for (int y = firstChanged; y >= 0 && y <= lastChanged; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * rowBytes;
        std::memcpy(&shown_[start], &frame_->pixels[start], rowBytes);
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(converted_->pixels) +
                                                static_cast<std::size_t>(y) * converted_->pitch);
        for (int x = 0; x < width; ++x) row[x] = palette_[frame_->pixels[start + x]];
    }
    // The rows that changed, or the whole picture when the window lost it.
    SDL_Rect from{0, 0, width, frame_->height};
    if (!exposed_ && everPresented_)
        from = {0, firstChanged, width, lastChanged - firstChanged + 1};
    SDL_Rect to{0, from.y * scale_, width * scale_, from.h * scale_};
    SDL_BlitScaled(converted_, &from, surface, &to);
    SDL_UpdateWindowSurfaceRects(window_, &to, 1);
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
    keys_.pop();
    return true;
}

// Presenting talks to the display server, and Xlib may read a key event
// that came meanwhile into its own queue: the connection then shows nothing
// to the console's poll, and the key would wait for the next event (its own
// release). So the last thing before the sleep is a look at what is queued.
bool SdlDisplayWindow::beforeWait() {
    if (connectionLost) return window_ && !keys_.empty();
    present(true);
    if (!window_) return false;
    SDL_PumpEvents();
    return !keys_.empty() ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) > 0 ||
           SDL_HasEvent(SDL_WINDOWEVENT);
}

bool SdlDisplayWindow::readPicture(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!window_) return false;
    present(true);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    if (SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
        return false;
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return true;
}

} // namespace

bool displayServerReachable() {
    return theWindow.startVideo();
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
