/*
 * Sets the process up on the first startFuzzing call and gives the fuzz targets files in a
 * directory made for that process. The helpers share its path, so startFuzzing must run before
 * scratchPath or writeFuzzFile.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/graphics.h"
#include "support/headless.h"
#include "tui/screen.h"

namespace {

std::filesystem::path scratch;

void removeScratch() {
    // Errors are dropped here, since an exception leaving an exit handler would end the process in
    // std::terminate.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace

void startFuzzing() {
    static bool started = false;
    if (started) return;
    started = true;
    headless::start();
    initVideo("");
    registerfarbgidriver(svga16DriverImage());
    registerfarbgidriver(svga256DriverImage());
    registerfarbgidriver(hercDriverImage());
    // In memory where there is a tmpfs: every input writes a file or two.
    char inMemory[] = "/dev/shm/mirl-fuzz-XXXXXX";
    char onDisk[] = "/tmp/mirl-fuzz-XXXXXX";
    // mkdtemp writes the name it made into the array, and the pointer returned is that array.
    const char* made = mkdtemp(inMemory);
    if (!made) made = mkdtemp(onDisk);
    if (!made) std::abort();
    scratch = made;
    std::atexit(removeScratch);
}

std::string scratchPath(const char* name) {
    return (scratch / name).string();
}

void writeFuzzFile(const char* name, const uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(scratchPath(name).c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}
