/*
 * Loads libavformat at run time and fills a table of pointers to the functions used. The first
 * call of ffmpeg() does the work and later calls return the same table, so a failure is kept and
 * not tried again.
 */
#include "animate/ffmpeg_binding.h"

#include <dlfcn.h>

namespace {

#define MIRL_STRINGIFY(x) #x
// The second macro lets the version be expanded before # quotes it.
#define MIRL_SONAME(name, major) "lib" name ".so." MIRL_STRINGIFY(major)
constexpr const char* formatLibrary = MIRL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR);

Ffmpeg bindFfmpeg() {
    Ffmpeg functions;
    void* handle = ::dlopen(formatLibrary, RTLD_NOW | RTLD_LOCAL);
    const auto failed = [&](const std::string& otherwise) {
        // Fetched before dlclose, which could replace the message.
        const char* text = ::dlerror();
        Ffmpeg none;
        none.failure = text ? text : otherwise;
        if (handle) ::dlclose(handle);
        return none;
    };
    if (!handle) return failed(std::string(formatLibrary) + " cannot be loaded");
#define MIRL_FFMPEG_RESOLVE(name)                                                                  \
    functions.name = reinterpret_cast<decltype(functions.name)>(::dlsym(handle, #name));           \
    if (!functions.name) return failed(std::string(formatLibrary) + ": no " #name);
    MIRL_FFMPEG_FUNCTIONS(MIRL_FFMPEG_RESOLVE)
#undef MIRL_FFMPEG_RESOLVE
    functions.bound = true;
    // The handle stays open, since the pointers hold only while the library is loaded.
    return functions;
}

} // namespace

const Ffmpeg& ffmpeg() {
    static const Ffmpeg bound = bindFfmpeg();
    return bound;
}

std::string averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return text;
}
