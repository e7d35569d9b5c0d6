/*
 * Opens the three libraries and fills one table of function pointers, completely or not at all.
 * textLibraries runs load once and keeps its Binding in a static, so a failure is remembered as
 * well: later calls give the same text and do not try again.
 */
#include "depth/text_libraries.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// The sonames, one a library of the list.
constexpr const char* freetype = "libfreetype.so.6";
constexpr const char* harfbuzz = "libharfbuzz.so.0";
constexpr const char* fontconfig = "libfontconfig.so.1";

struct Binding {
    bool bound = false;
    TextLibraries functions;
    std::string failure;
};

// The loader's text for the last failure, or `fallback` when it has none.
std::string loaderError(const std::string& fallback) {
    const char* text = ::dlerror();
    return text ? text : fallback;
}

Binding load() {
    Binding result;
    bool complete = true;
    // Each library opened once; kept open for the program's life (as the
    // libraries' own caches are).
    const auto open = [&](const char* library) -> void* {
        // RTLD_NOW brings out unresolved symbols here and not in a later call; RTLD_LOCAL keeps
        // the library's symbols out of the global scope.
        void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        // Just the first failure is kept, though the remaining libraries are still opened.
        if (!handle && complete) {
            result.failure = loaderError(std::string(library) + " cannot be loaded");
            complete = false;
        }
        return handle;
    };
    void* const handles[] = {open(freetype), open(harfbuzz), open(fontconfig)};
    // Compares addresses, not text: the library must be one of the constants above, and the
    // numbers follow the order of handles.
    const auto handleOf = [&](const char* library) {
        return handles[library == freetype ? 0 : library == harfbuzz ? 1 : 2];
    };
    const auto resolve = [&](auto& pointer, const char* library, const char* name) {
        // After a failure nothing more is looked up, so dlsym is not given a null handle.
        if (!complete) return;
        ::dlerror();
        void* symbol = ::dlsym(handleOf(library), name);
        if (!symbol) {
            result.failure = loaderError(std::string(library) + ": no " + name);
            complete = false;
            return;
        }
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(symbol);
    };
#define MIRL_TEXT_RESOLVE(library, name) resolve(result.functions.name, library, #name);
    MIRL_TEXT_FUNCTIONS(MIRL_TEXT_RESOLVE)
#undef MIRL_TEXT_RESOLVE
    result.bound = complete;
    if (!complete) result.functions = TextLibraries{};
    return result;
}

} // namespace

const TextLibraries* textLibraries(std::string& why) {
    // The language makes concurrent first calls wait for one load.
    static const Binding binding = load();
    if (binding.bound) return &binding.functions;
    why = "text needs FreeType, HarfBuzz and fontconfig: " + binding.failure;
    return nullptr;
}
