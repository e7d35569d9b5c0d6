// Standard input kept as a file; see standard_input.h.
#include "app/standard_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/console.h"

namespace {

constexpr const char* folderPattern = "mirl-plot-XXXXXX";
std::string folder; // "" while there is none

constexpr uint8_t pngFirstByte = 0x89;
constexpr uint8_t pcxManufacturer = 10;

} // namespace

Complaint copyStandardInput(std::string& copied) {
    const char* variable = std::getenv("TMPDIR");
    const std::string parent = variable && variable[0] != '\0' ? variable : "/tmp";
    std::string pattern = parent + "/" + folderPattern;
    if (!::mkdtemp(pattern.data()))
        return "cannot make a temporary directory in " + parent + ": " + std::strerror(errno);
    folder = pattern;
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got > 0) {
            bytes.append(block, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            return std::string("cannot read standard input: ") + std::strerror(errno);
        }
        exitIfQuitRequested();
    }
    const auto first = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
    const char* kind = first == pngFirstByte ? "png" : first == pcxManufacturer ? "pcx" : "raw";
    copied = folder + "/standard-input." + kind;
    FILE* file = std::fopen(copied.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if ((file && std::fclose(file) != 0) || !written)
        return "cannot keep standard input in " + folder;
    return std::nullopt;
}

void removeStandardInputCopy() {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}
