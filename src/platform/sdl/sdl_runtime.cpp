// The forwarders; see sdl_runtime.h. Each one's signature is the header's
// declaration (a mismatch does not compile: two C functions of one name).
#include "platform/sdl/sdl_runtime.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace {

// Gives the program SDL entry points that pass their arguments on, through a table of function
// pointers, to a library opened at run time. One macro list is expanded twice, once to declare the
// pointers and once to fill them, so the two cannot drift apart. A forwarder asks bound() for the
// table; bound() goes through theLibrary(), whose first call runs load(). The outcome is shared by
// all forwarders and does not change afterwards, so whichever SDL call comes first does the
// loading.
constexpr const char* libraryName = "libSDL2-2.0.so.0";

// Every SDL function called, each once. SDL_BlitScaled is SDL's macro for
// SDL_UpperBlitScaled. The last three only the tests call.
#define MIRL_SDL_FUNCTIONS(F)                                                                      \
    F(SDL_InitSubSystem)                                                                           \
    F(SDL_QuitSubSystem)                                                                           \
    F(SDL_SetHint)                                                                                 \
    F(SDL_GetTicks64)                                                                              \
    F(SDL_GetCurrentVideoDriver)                                                                   \
    F(SDL_GetDesktopDisplayMode)                                                                   \
    F(SDL_CreateWindow)                                                                            \
    F(SDL_DestroyWindow)                                                                           \
    F(SDL_RaiseWindow)                                                                             \
    F(SDL_GetWindowWMInfo)                                                                         \
    F(SDL_GetWindowSurface)                                                                        \
    F(SDL_UpdateWindowSurfaceRects)                                                                \
    F(SDL_CreateRGBSurfaceWithFormat)                                                              \
    F(SDL_FreeSurface)                                                                             \
    F(SDL_UpperBlitScaled)                                                                         \
    F(SDL_ConvertPixels)                                                                           \
    F(SDL_PumpEvents)                                                                              \
    F(SDL_PeepEvents)                                                                              \
    F(SDL_HasEvent)                                                                                \
    F(SDL_FlushEvents)                                                                             \
    F(SDL_PollEvent)                                                                               \
    F(SDL_WaitEventTimeout)                                                                        \
    F(SDL_StartTextInput)                                                                          \
    F(SDL_OpenAudioDevice)                                                                         \
    F(SDL_CloseAudioDevice)                                                                        \
    F(SDL_PauseAudioDevice)                                                                        \
    F(SDL_GetError)                                                                                \
    F(SDL_PushEvent)                                                                               \
    F(SDL_GetKeyName)

// The real functions, all found or none.
struct Binding {
// The type comes from SDL's own declaration: SDL_HasEvent becomes a field of type SDL_bool
// (*)(Uint32). The leading :: is needed because the field has the same name as the function.
#define MIRL_SDL_POINTER(name) decltype(&::name) name = nullptr;
    MIRL_SDL_FUNCTIONS(MIRL_SDL_POINTER)
#undef MIRL_SDL_POINTER
};

// Two states leave load(): bound with every pointer set and failure empty, or not bound with every
// pointer null and failure filled in.
struct Library {
    bool bound = false;
    Binding functions;
    std::string failure; // dlerror's text when not bound
};

// The loader's text for the last failure, or `fallback` when it has none.
std::string loaderError(const std::string& fallback) {
    // dlerror clears the message as it returns it, so it is called once and its pointer kept.
    // Returning a std::string copies the text before a later loader call can replace it.
    const char* text = ::dlerror();
    return text ? text : fallback;
}

// Opens the library, looks up the listed names in order and stops at the first one missing. A
// partial table is never handed out.
Library load() {
    Library result;
    // RTLD_NOW makes unresolved symbols fail here, where failure can still be reported, and not in
    // the middle of a later call. RTLD_LOCAL keeps the library's names from serving other
    // libraries loaded later.
    void* handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.failure = loaderError(std::string(libraryName) + " cannot be loaded");
        return result;
    }
    Binding& functions = result.functions;
    bool complete = true;
    // Generic because each pointer has its own type; it is taken by reference so that the result
    // lands in the table. After one miss the remaining calls do nothing, which keeps the first
    // missing name in failure.
    auto resolve = [&](auto& pointer, const char* name) {
        if (!complete) return;
        ::dlerror();
        // Searching through the handle finds the library's function and not the forwarder of the
        // same name in this program. The dlerror call before it discards any older message, so a
        // text read after a miss belongs to this lookup.
        void* symbol = ::dlsym(handle, name);
        if (!symbol) {
            result.failure = loaderError(std::string(libraryName) + ": no " + name);
            complete = false;
            return;
        }
        // decltype(pointer) is a reference type here, so the reference is stripped to name the
        // function pointer type for the cast from void*.
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
    };
// For SDL_HasEvent this gives resolve(functions.SDL_HasEvent, "SDL_HasEvent").
#define MIRL_SDL_RESOLVE(name) resolve(functions.name, #name);
    MIRL_SDL_FUNCTIONS(MIRL_SDL_RESOLVE)
#undef MIRL_SDL_RESOLVE
    if (!complete) {
        // Pointers found before the miss would dangle once the library is closed, so they are
        // reset first. The failure text is a copy and outlives the close.
        functions = Binding{};
        ::dlclose(handle);
        return result;
    }
    // The handle stays open on success, since the pointers are valid only while the library is
    // mapped.
    result.bound = true;
    return result;
}

const Library& theLibrary() {
    // A local static is initialised once, even when threads race to the first call. A failed load
    // is remembered too and not tried again.
    static const Library loaded = load();
    return loaded;
}

// The bound functions, or nullptr when the binding failed.
const Binding* bound() {
    const Library& loaded = theLibrary();
    return loaded.bound ? &loaded.functions : nullptr;
}

} // namespace

// FORWARD(name, failure, arguments...): calls the real `name`, or gives
// `failure` when SDL is not bound. FORWARD_VOID for functions without a
// result.
#define FORWARD(name, failure, ...)                                                                \
    const Binding* real = bound();                                                                 \
    return real ? real->name(__VA_ARGS__) : failure
#define FORWARD_VOID(name, ...)                                                                    \
    if (const Binding* real = bound()) real->name(__VA_ARGS__)

extern "C" {

// Start-up, errors, hints, time.
int SDL_InitSubSystem(Uint32 flags) {
    FORWARD(SDL_InitSubSystem, -1, flags);
}
void SDL_QuitSubSystem(Uint32 flags) {
    FORWARD_VOID(SDL_QuitSubSystem, flags);
}
const char* SDL_GetError(void) {
    // The failure argument is evaluated only when nothing is bound. The text belongs to the static
    // Library, so the pointer stays good after the return and the caller must not free it.
    FORWARD(SDL_GetError, theLibrary().failure.c_str());
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    // openSpeaker calls this first and ignores the result; a failed load shows at its next call,
    // SDL_InitSubSystem, which then returns -1.
    FORWARD(SDL_SetHint, SDL_FALSE, name, value);
}
Uint64 SDL_GetTicks64(void) {
    FORWARD(SDL_GetTicks64, Uint64{0});
}

// Video: drivers, displays, windows.
const char* SDL_GetCurrentVideoDriver(void) {
    FORWARD(SDL_GetCurrentVideoDriver, nullptr);
}
int SDL_GetDesktopDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
    FORWARD(SDL_GetDesktopDisplayMode, -1, displayIndex, mode);
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    FORWARD(SDL_CreateWindow, nullptr, title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) {
    // Without the library SDL_CreateWindow returns nullptr, so there is no window to destroy and
    // dropping the call loses nothing.
    FORWARD_VOID(SDL_DestroyWindow, window);
}
void SDL_RaiseWindow(SDL_Window* window) {
    FORWARD_VOID(SDL_RaiseWindow, window);
}
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) {
    FORWARD(SDL_GetWindowWMInfo, SDL_FALSE, window, info);
}

// Window surfaces and surfaces.
SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    FORWARD(SDL_GetWindowSurface, nullptr, window);
}
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    FORWARD(SDL_UpdateWindowSurfaceRects, -1, window, rects, numrects);
}
SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth,
                                            Uint32 format) {
    FORWARD(SDL_CreateRGBSurfaceWithFormat, nullptr, flags, width, height, depth, format);
}
void SDL_FreeSurface(SDL_Surface* surface) {
    FORWARD_VOID(SDL_FreeSurface, surface);
}
int SDL_UpperBlitScaled(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                        SDL_Rect* dstrect) {
    FORWARD(SDL_UpperBlitScaled, -1, src, srcrect, dst, dstrect);
}
int SDL_ConvertPixels(int width, int height, Uint32 src_format, const void* src, int src_pitch,
                      Uint32 dst_format, void* dst, int dst_pitch) {
    FORWARD(SDL_ConvertPixels, -1, width, height, src_format, src, src_pitch, dst_format, dst,
            dst_pitch);
}

// Events and keys.
void SDL_PumpEvents(void) {
    FORWARD_VOID(SDL_PumpEvents);
}
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                   Uint32 maxType) {
    // -1 and not 0, because 0 is a valid answer here: no matching events.
    FORWARD(SDL_PeepEvents, -1, events, numevents, action, minType, maxType);
}
SDL_bool SDL_HasEvent(Uint32 type) {
    FORWARD(SDL_HasEvent, SDL_FALSE, type);
}
void SDL_FlushEvents(Uint32 minType, Uint32 maxType) {
    FORWARD_VOID(SDL_FlushEvents, minType, maxType);
}
int SDL_PollEvent(SDL_Event* event) {
    // 0 means no event, so a loop that drains the queue ends at once; `event` is left unwritten.
    FORWARD(SDL_PollEvent, 0, event);
}
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    // Without the library this returns at once and `timeout` does not elapse.
    FORWARD(SDL_WaitEventTimeout, 0, event, timeout);
}
int SDL_PushEvent(SDL_Event* event) {
    FORWARD(SDL_PushEvent, -1, event);
}
const char* SDL_GetKeyName(SDL_Keycode key) {
    FORWARD(SDL_GetKeyName, "", key);
}
void SDL_StartTextInput(void) {
    FORWARD_VOID(SDL_StartTextInput);
}

// Audio.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    // 0 is no valid device id, and openSpeaker tests for it. The braces give both branches of the
    // conditional the same type.
    FORWARD(SDL_OpenAudioDevice, SDL_AudioDeviceID{0}, device, iscapture, desired, obtained,
            allowed_changes);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    FORWARD_VOID(SDL_CloseAudioDevice, dev);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    // speakerOn and speakerOff return early while their device is 0, so from them this is reached
    // only with the library bound.
    FORWARD_VOID(SDL_PauseAudioDevice, dev, pause_on);
}

} // extern "C"
