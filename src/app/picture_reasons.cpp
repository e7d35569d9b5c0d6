// The reasons of picture_reasons.h, from the file system and the file's
// first bytes.
#include "app/picture_reasons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/dos/dos_files.h"

namespace {

using namespace std::string_view_literals;

constexpr const char* whatThePlotReads =
    "an elevation file (.RAW), a 256-colour PCX or a PNG depth map";

// Kinds of picture the plot does not read, by their first bytes.
struct Signature {
    // A view carries its own length, so a signature may hold a zero byte; such a literal needs the
    // sv suffix, or "MM\0*" would end after MM.
    std::string_view bytes;
    const char* kind;
};
// The size must equal the number of entries: a spare one would have empty bytes, which every file
// starts with, and a null kind.
constexpr std::array<Signature, 12> otherPictures = {{
    {"\xFF\xD8\xFF"sv, "a JPEG picture"},
    {"GIF8", "a GIF picture"},
    {"BM", "a BMP picture"},
    {"II*", "a TIFF picture"},
    {"MM\0*"sv, "a TIFF picture"},
    {"P1", "a netpbm picture (PBM)"},
    {"P2", "a netpbm picture (PGM)"},
    {"P3", "a netpbm picture (PPM)"},
    {"P4", "a netpbm picture (PBM)"},
    {"P5", "a netpbm picture (PGM)"},
    {"P6", "a netpbm picture (PPM)"},
    {"P7", "a netpbm picture (PAM)"},
}};
constexpr std::string_view pngSignature = "\x89PNG\r\n\x1a\n"sv;
constexpr unsigned char pcxManufacturer = 10;

// Reads at most 8 bytes, the length of the longest signature (PNG's). A shorter file gives what it
// has, and a failed open or read gives an empty string, which matches no signature.
std::string firstBytes(const std::string& name) {
    const std::string path = dos::hostPath(name.c_str());
    std::array<char, 8> bytes{};
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    const ssize_t got = ::read(file, bytes.data(), bytes.size());
    ::close(file);
    return got > 0 ? std::string(bytes.data(), static_cast<std::size_t>(got)) : std::string();
}

} // namespace

std::string unreadableFileReason(const std::string& name) {
    const std::string path = dos::hostPath(name.c_str());
    // With O_NONBLOCK a named pipe that has no writer opens at once instead of waiting for one.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return "cannot read " + name + ": " + std::strerror(errno);
    struct stat status {};
    // Opening a folder read-only succeeds, so only its status tells it from a file.
    const bool folder = ::fstat(file, &status) == 0 && S_ISDIR(status.st_mode);
    ::close(file);
    if (folder) return "cannot read " + name + ": " + std::strerror(EISDIR);
    return {};
}

std::string refusedPictureReason(const std::string& name) {
    const std::string bytes = firstBytes(name);
    // The caller's decoders have already refused the file, so a right PNG signature here means the
    // trouble lies further in.
    if (bytes.starts_with(pngSignature))
        return name + " is a damaged PNG (it cannot be decoded up to its first row), or larger "
                      "than an elevation file holds";
    if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == pcxManufacturer)
        return name + " is not a 256-colour PCX picture (version 5 with its palette)";
    for (const Signature& other : otherPictures)
        if (bytes.starts_with(other.bytes))
            return name + " is " + other.kind +
                   ", not a picture mirl plot reads: " + whatThePlotReads;
    return name + " is not a picture mirl plot reads: " + whatThePlotReads;
}

// Row 0 stands for an unknown place. With 200 rows, row 200 gives "at row 200 of 200" and 201
// "after its last row".
std::string damagedPictureReason(const std::string& name, int row, int rows) {
    if (row <= 0) return name + " is damaged";
    if (row > rows) return name + " is damaged after its last row";
    return name + " is damaged at row " + std::to_string(row) + " of " + std::to_string(rows);
}
