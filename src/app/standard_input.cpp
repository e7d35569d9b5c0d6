// The run's private folder and standard input kept as a file; see
// standard_input.h.
#include "app/standard_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/console.h"

namespace {

constexpr const char* folderPattern = "mirl-plot-XXXXXX";
std::string folder; // "" while there is none

constexpr uint8_t pngFirstByte = 0x89;
constexpr uint8_t pcxManufacturer = 10;
// The copy is written a block at a time as it is read, so memory holds one
// block; a block of zeros is left as a hole, so endless zeros cost no disk.
// Input past the largest that can be plotted is refused: an elevation file
// of 32767 x 32767 16-bit samples after its header; a picture (PNG, PCX)
// up to 4 GiB, room for a 32767 x 32767 map in any form an encoder gives
// it (a PCX whose every byte needs a run is 2 GiB).
constexpr uint64_t largestElevationInput = 8 + uint64_t{32767} * 32767 * 2;
constexpr uint64_t largestPictureInput = uint64_t{4} << 30;
constexpr std::size_t copyBlockBytes = std::size_t{1} << 20;

// Reads a block of standard input (0 at its end, -1 with errno).
ssize_t readInputBlock(char* block, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, size);
        exitIfQuitRequested();
        if (got >= 0 || errno != EINTR) return got;
    }
}

bool allZero(const char* bytes, std::size_t count) {
    return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

} // namespace

Complaint makeRunFolder() {
    if (!folder.empty()) return std::nullopt;
    const char* variable = std::getenv("TMPDIR");
    const std::string parent = variable && variable[0] != '\0' ? variable : "/tmp";
    std::string pattern = parent + "/" + folderPattern;
    if (!::mkdtemp(pattern.data()))
        return "cannot make a temporary directory in " + parent + ": " + std::strerror(errno);
    folder = pattern;
    return std::nullopt;
}

const std::string& runFolder() {
    return folder;
}

Complaint copyStandardInput(std::string& copied) {
    if (const Complaint complaint = makeRunFolder()) return complaint;
    std::vector<char> block(copyBlockBytes);
    ssize_t got = readInputBlock(block.data(), block.size());
    if (got < 0) return std::string("cannot read standard input: ") + std::strerror(errno);
    const auto first = got == 0 ? 0 : static_cast<uint8_t>(block[0]);
    const char* kind = first == pngFirstByte ? "png" : first == pcxManufacturer ? "pcx" : "raw";
    const uint64_t largest = first == pngFirstByte || first == pcxManufacturer
                                 ? largestPictureInput
                                 : largestElevationInput;
    copied = folder + "/standard-input." + kind;
    const int file = ::open(copied.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return "cannot keep standard input in " + folder;
    uint64_t total = 0;
    bool written = true;
    while (got > 0 && written) {
        total += static_cast<uint64_t>(got);
        if (total > largest) {
            ::close(file);
            return "standard input is larger than the largest map that can be plotted (" +
                   std::to_string(largest) + " bytes " +
                   (largest == largestPictureInput ? "as a PNG or PCX picture)"
                                                   : "as an elevation file)");
        }
        const auto count = static_cast<std::size_t>(got);
        written = allZero(block.data(), count) ? ::lseek(file, got, SEEK_CUR) >= 0
                                               : ::write(file, block.data(), count) == got;
        got = readInputBlock(block.data(), block.size());
    }
    if (got < 0) {
        ::close(file);
        return std::string("cannot read standard input: ") + std::strerror(errno);
    }
    // A hole at the end is made part of the file by its length.
    written = written && ::ftruncate(file, static_cast<off_t>(total)) == 0;
    if (::close(file) != 0 || !written) return "cannot keep standard input in " + folder;
    return std::nullopt;
}

void removeRunFolder() {
    if (folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}
