// The forwarders; see sdl_runtime.h. Each one's signature is the header's
// declaration (a mismatch does not compile: two C functions of one name).
#include "platform/sdl/sdl_runtime.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>

namespace {

constexpr const char* libraryName = "libSDL2-2.0.so.0";
constexpr const char* notLoadedMessage = "libSDL2-2.0.so.0 cannot be loaded";

std::atomic<bool> loaded{false};

void* library() {
    static void* const handle = [] {
        void* opened = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
        loaded.store(opened != nullptr);
        return opened;
    }();
    return handle;
}

template <class Function> Function* realFunction(const char* name) {
    void* handle = library();
    return handle ? reinterpret_cast<Function*>(::dlsym(handle, name)) : nullptr;
}

} // namespace

bool sdlLibraryLoaded() {
    return loaded.load();
}

// FORWARD(name, failure, arguments...): calls the real `name`, or gives
// `failure` when there is none. FORWARD_VOID for functions without a result.
#define FORWARD(name, failure, ...)                                                                \
    static auto* const real = realFunction<decltype(name)>(#name);                                 \
    return real ? real(__VA_ARGS__) : failure
#define FORWARD_VOID(name, ...)                                                                    \
    static auto* const real = realFunction<decltype(name)>(#name);                                 \
    if (real) real(__VA_ARGS__)

extern "C" {

// Start-up, errors, hints, time.
int SDL_Init(Uint32 flags) {
    FORWARD(SDL_Init, -1, flags);
}
int SDL_InitSubSystem(Uint32 flags) {
    FORWARD(SDL_InitSubSystem, -1, flags);
}
void SDL_QuitSubSystem(Uint32 flags) {
    FORWARD_VOID(SDL_QuitSubSystem, flags);
}
Uint32 SDL_WasInit(Uint32 flags) {
    FORWARD(SDL_WasInit, 0u, flags);
}
void SDL_Quit(void) {
    FORWARD_VOID(SDL_Quit);
}
const char* SDL_GetError(void) {
    FORWARD(SDL_GetError, notLoadedMessage);
}
void SDL_ClearError(void) {
    FORWARD_VOID(SDL_ClearError);
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    FORWARD(SDL_SetHint, SDL_FALSE, name, value);
}
const char* SDL_GetHint(const char* name) {
    FORWARD(SDL_GetHint, nullptr, name);
}
Uint32 SDL_GetTicks(void) {
    FORWARD(SDL_GetTicks, 0u);
}
Uint64 SDL_GetTicks64(void) {
    FORWARD(SDL_GetTicks64, Uint64{0});
}
void SDL_Delay(Uint32 ms) {
    FORWARD_VOID(SDL_Delay, ms);
}
void SDL_GetVersion(SDL_version* ver) {
    FORWARD_VOID(SDL_GetVersion, ver);
}
void SDL_free(void* mem) {
    FORWARD_VOID(SDL_free, mem);
}

// Video: drivers, displays, windows.
int SDL_VideoInit(const char* driver_name) {
    FORWARD(SDL_VideoInit, -1, driver_name);
}
void SDL_VideoQuit(void) {
    FORWARD_VOID(SDL_VideoQuit);
}
const char* SDL_GetCurrentVideoDriver(void) {
    FORWARD(SDL_GetCurrentVideoDriver, nullptr);
}
int SDL_GetNumVideoDrivers(void) {
    FORWARD(SDL_GetNumVideoDrivers, -1);
}
const char* SDL_GetVideoDriver(int index) {
    FORWARD(SDL_GetVideoDriver, nullptr, index);
}
int SDL_GetNumVideoDisplays(void) {
    FORWARD(SDL_GetNumVideoDisplays, -1);
}
int SDL_GetDisplayBounds(int displayIndex, SDL_Rect* rect) {
    FORWARD(SDL_GetDisplayBounds, -1, displayIndex, rect);
}
int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    FORWARD(SDL_GetDisplayUsableBounds, -1, displayIndex, rect);
}
int SDL_GetDesktopDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
    FORWARD(SDL_GetDesktopDisplayMode, -1, displayIndex, mode);
}
int SDL_GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode) {
    FORWARD(SDL_GetCurrentDisplayMode, -1, displayIndex, mode);
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    FORWARD(SDL_CreateWindow, nullptr, title, x, y, w, h, flags);
}
void SDL_DestroyWindow(SDL_Window* window) {
    FORWARD_VOID(SDL_DestroyWindow, window);
}
Uint32 SDL_GetWindowID(SDL_Window* window) {
    FORWARD(SDL_GetWindowID, 0u, window);
}
SDL_Window* SDL_GetWindowFromID(Uint32 id) {
    FORWARD(SDL_GetWindowFromID, nullptr, id);
}
Uint32 SDL_GetWindowFlags(SDL_Window* window) {
    FORWARD(SDL_GetWindowFlags, 0u, window);
}
Uint32 SDL_GetWindowPixelFormat(SDL_Window* window) {
    FORWARD(SDL_GetWindowPixelFormat, Uint32{SDL_PIXELFORMAT_UNKNOWN}, window);
}
int SDL_GetWindowDisplayIndex(SDL_Window* window) {
    FORWARD(SDL_GetWindowDisplayIndex, -1, window);
}
void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    FORWARD_VOID(SDL_SetWindowTitle, window, title);
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    FORWARD_VOID(SDL_GetWindowSize, window, w, h);
}
void SDL_GetWindowSizeInPixels(SDL_Window* window, int* w, int* h) {
    FORWARD_VOID(SDL_GetWindowSizeInPixels, window, w, h);
}
void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    FORWARD_VOID(SDL_SetWindowSize, window, w, h);
}
void SDL_SetWindowPosition(SDL_Window* window, int x, int y) {
    FORWARD_VOID(SDL_SetWindowPosition, window, x, y);
}
void SDL_SetWindowResizable(SDL_Window* window, SDL_bool resizable) {
    FORWARD_VOID(SDL_SetWindowResizable, window, resizable);
}
void SDL_ShowWindow(SDL_Window* window) {
    FORWARD_VOID(SDL_ShowWindow, window);
}
void SDL_HideWindow(SDL_Window* window) {
    FORWARD_VOID(SDL_HideWindow, window);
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
int SDL_UpdateWindowSurface(SDL_Window* window) {
    FORWARD(SDL_UpdateWindowSurface, -1, window);
}
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
    FORWARD(SDL_UpdateWindowSurfaceRects, -1, window, rects, numrects);
}
SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 Rmask,
                                  Uint32 Gmask, Uint32 Bmask, Uint32 Amask) {
    FORWARD(SDL_CreateRGBSurface, nullptr, flags, width, height, depth, Rmask, Gmask, Bmask, Amask);
}
SDL_Surface* SDL_CreateRGBSurfaceWithFormat(Uint32 flags, int width, int height, int depth,
                                            Uint32 format) {
    FORWARD(SDL_CreateRGBSurfaceWithFormat, nullptr, flags, width, height, depth, format);
}
SDL_Surface* SDL_CreateRGBSurfaceFrom(void* pixels, int width, int height, int depth, int pitch,
                                      Uint32 Rmask, Uint32 Gmask, Uint32 Bmask, Uint32 Amask) {
    FORWARD(SDL_CreateRGBSurfaceFrom, nullptr, pixels, width, height, depth, pitch, Rmask, Gmask,
            Bmask, Amask);
}
SDL_Surface* SDL_CreateRGBSurfaceWithFormatFrom(void* pixels, int width, int height, int depth,
                                                int pitch, Uint32 format) {
    FORWARD(SDL_CreateRGBSurfaceWithFormatFrom, nullptr, pixels, width, height, depth, pitch,
            format);
}
void SDL_FreeSurface(SDL_Surface* surface) {
    FORWARD_VOID(SDL_FreeSurface, surface);
}
int SDL_LockSurface(SDL_Surface* surface) {
    FORWARD(SDL_LockSurface, -1, surface);
}
void SDL_UnlockSurface(SDL_Surface* surface) {
    FORWARD_VOID(SDL_UnlockSurface, surface);
}
int SDL_FillRect(SDL_Surface* dst, const SDL_Rect* rect, Uint32 color) {
    FORWARD(SDL_FillRect, -1, dst, rect, color);
}
int SDL_UpperBlit(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    FORWARD(SDL_UpperBlit, -1, src, srcrect, dst, dstrect);
}
int SDL_UpperBlitScaled(SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst,
                        SDL_Rect* dstrect) {
    FORWARD(SDL_UpperBlitScaled, -1, src, srcrect, dst, dstrect);
}
int SDL_LowerBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    FORWARD(SDL_LowerBlit, -1, src, srcrect, dst, dstrect);
}
int SDL_LowerBlitScaled(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    FORWARD(SDL_LowerBlitScaled, -1, src, srcrect, dst, dstrect);
}
SDL_Surface* SDL_ConvertSurfaceFormat(SDL_Surface* src, Uint32 pixel_format, Uint32 flags) {
    FORWARD(SDL_ConvertSurfaceFormat, nullptr, src, pixel_format, flags);
}
int SDL_ConvertPixels(int width, int height, Uint32 src_format, const void* src, int src_pitch,
                      Uint32 dst_format, void* dst, int dst_pitch) {
    FORWARD(SDL_ConvertPixels, -1, width, height, src_format, src, src_pitch, dst_format, dst,
            dst_pitch);
}
int SDL_SetSurfacePalette(SDL_Surface* surface, SDL_Palette* palette) {
    FORWARD(SDL_SetSurfacePalette, -1, surface, palette);
}
int SDL_SetPaletteColors(SDL_Palette* palette, const SDL_Color* colors, int firstcolor,
                         int ncolors) {
    FORWARD(SDL_SetPaletteColors, -1, palette, colors, firstcolor, ncolors);
}
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b) {
    FORWARD(SDL_MapRGB, 0u, format, r, g, b);
}
int SDL_SetSurfaceBlendMode(SDL_Surface* surface, SDL_BlendMode blendMode) {
    FORWARD(SDL_SetSurfaceBlendMode, -1, surface, blendMode);
}

// Renderers and textures.
SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    FORWARD(SDL_CreateRenderer, nullptr, window, index, flags);
}
void SDL_DestroyRenderer(SDL_Renderer* renderer) {
    FORWARD_VOID(SDL_DestroyRenderer, renderer);
}
int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h) {
    FORWARD(SDL_GetRendererOutputSize, -1, renderer, w, h);
}
SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h) {
    FORWARD(SDL_CreateTexture, nullptr, renderer, format, access, w, h);
}
void SDL_DestroyTexture(SDL_Texture* texture) {
    FORWARD_VOID(SDL_DestroyTexture, texture);
}
int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    FORWARD(SDL_UpdateTexture, -1, texture, rect, pixels, pitch);
}
int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    FORWARD(SDL_LockTexture, -1, texture, rect, pixels, pitch);
}
void SDL_UnlockTexture(SDL_Texture* texture) {
    FORWARD_VOID(SDL_UnlockTexture, texture);
}
int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    FORWARD(SDL_SetRenderDrawColor, -1, renderer, r, g, b, a);
}
int SDL_RenderClear(SDL_Renderer* renderer) {
    FORWARD(SDL_RenderClear, -1, renderer);
}
int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect) {
    FORWARD(SDL_RenderCopy, -1, renderer, texture, srcrect, dstrect);
}
int SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    FORWARD(SDL_RenderFillRect, -1, renderer, rect);
}
int SDL_RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h) {
    FORWARD(SDL_RenderSetLogicalSize, -1, renderer, w, h);
}
int SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, Uint32 format, void* pixels,
                         int pitch) {
    FORWARD(SDL_RenderReadPixels, -1, renderer, rect, format, pixels, pitch);
}
void SDL_RenderPresent(SDL_Renderer* renderer) {
    FORWARD_VOID(SDL_RenderPresent, renderer);
}

// Events and keys.
void SDL_PumpEvents(void) {
    FORWARD_VOID(SDL_PumpEvents);
}
int SDL_PeepEvents(SDL_Event* events, int numevents, SDL_eventaction action, Uint32 minType,
                   Uint32 maxType) {
    FORWARD(SDL_PeepEvents, -1, events, numevents, action, minType, maxType);
}
SDL_bool SDL_HasEvent(Uint32 type) {
    FORWARD(SDL_HasEvent, SDL_FALSE, type);
}
void SDL_FlushEvent(Uint32 type) {
    FORWARD_VOID(SDL_FlushEvent, type);
}
void SDL_FlushEvents(Uint32 minType, Uint32 maxType) {
    FORWARD_VOID(SDL_FlushEvents, minType, maxType);
}
int SDL_PollEvent(SDL_Event* event) {
    FORWARD(SDL_PollEvent, 0, event);
}
int SDL_WaitEvent(SDL_Event* event) {
    FORWARD(SDL_WaitEvent, 0, event);
}
int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    FORWARD(SDL_WaitEventTimeout, 0, event, timeout);
}
int SDL_PushEvent(SDL_Event* event) {
    FORWARD(SDL_PushEvent, -1, event);
}
Uint8 SDL_EventState(Uint32 type, int state) {
    FORWARD(SDL_EventState, Uint8{SDL_DISABLE}, type, state);
}
SDL_Keymod SDL_GetModState(void) {
    FORWARD(SDL_GetModState, KMOD_NONE);
}
const Uint8* SDL_GetKeyboardState(int* numkeys) {
    FORWARD(SDL_GetKeyboardState, nullptr, numkeys);
}
const char* SDL_GetKeyName(SDL_Keycode key) {
    FORWARD(SDL_GetKeyName, "", key);
}
void SDL_StartTextInput(void) {
    FORWARD_VOID(SDL_StartTextInput);
}
void SDL_StopTextInput(void) {
    FORWARD_VOID(SDL_StopTextInput);
}
SDL_bool SDL_IsTextInputActive(void) {
    FORWARD(SDL_IsTextInputActive, SDL_FALSE);
}

// Audio.
const char* SDL_GetCurrentAudioDriver(void) {
    FORWARD(SDL_GetCurrentAudioDriver, nullptr);
}
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture,
                                      const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int allowed_changes) {
    FORWARD(SDL_OpenAudioDevice, SDL_AudioDeviceID{0}, device, iscapture, desired, obtained,
            allowed_changes);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
    FORWARD_VOID(SDL_CloseAudioDevice, dev);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
    FORWARD_VOID(SDL_PauseAudioDevice, dev, pause_on);
}
SDL_AudioStatus SDL_GetAudioDeviceStatus(SDL_AudioDeviceID dev) {
    FORWARD(SDL_GetAudioDeviceStatus, SDL_AUDIO_STOPPED, dev);
}
void SDL_LockAudioDevice(SDL_AudioDeviceID dev) {
    FORWARD_VOID(SDL_LockAudioDevice, dev);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev) {
    FORWARD_VOID(SDL_UnlockAudioDevice, dev);
}
int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len) {
    FORWARD(SDL_QueueAudio, -1, dev, data, len);
}
Uint32 SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev) {
    FORWARD(SDL_GetQueuedAudioSize, 0u, dev);
}
void SDL_ClearQueuedAudio(SDL_AudioDeviceID dev) {
    FORWARD_VOID(SDL_ClearQueuedAudio, dev);
}

} // extern "C"
