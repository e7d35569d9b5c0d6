// The PNG writer, through libpng, one packed row at a time. libpng reports
// errors by longjmp: the function that calls it after setjmp (encodeRows)
// owns nothing that needs a destructor.
#include "app/png_picture.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int indexCount = 256;
constexpr int fastestCompression = 1; // zlib's level 1

// The colours the picture uses, in index order, and each index's place among them.
struct UsedColours {
    // Only the entries of used indices are filled in; the others stay 0 and are not read, since
    // packRow looks up only indices that occur in the dots.
    std::array<uint8_t, indexCount> placeOf{};
    std::vector<png_color> palette;
    int bitDepth = 1;
};

// Marks the indices that occur, then numbers them in rising order without gaps. Dots using only
// indices 0, 7 and 200 get places 0, 1 and 2, a three-entry palette and a bit depth of 2.
UsedColours usedColours(const DisplayPicture& picture) {
    std::array<bool, indexCount> used{};
    // Widened before multiplying, so that a large picture does not overflow int.
    const std::size_t dots = static_cast<std::size_t>(picture.width) * picture.height;
    for (std::size_t k = 0; k < dots; ++k) used[picture.dots[k]] = true;
    UsedColours colours;
    for (int index = 0; index < indexCount; ++index) {
        if (!used[index]) continue;
        colours.placeOf[index] = static_cast<uint8_t>(colours.palette.size());
        const uint32_t rgb = picture.palette[index];
        colours.palette.push_back({static_cast<png_byte>(rgb >> 16 & 0xFF),
                                   static_cast<png_byte>(rgb >> 8 & 0xFF),
                                   static_cast<png_byte>(rgb & 0xFF)});
    }
    // PNG does not allow an empty palette, so a picture without dots would still get one black
    // entry.
    if (colours.palette.empty()) colours.palette.push_back({0, 0, 0});
    const std::size_t count = colours.palette.size();
    // PNG palette pictures may have 1, 2, 4 or 8 bits a dot, so the count is rounded up: 5 colours
    // take 4 bits, 17 take 8.
    colours.bitDepth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    return colours;
}

// libpng requires its error handler not to return. The jump lands at encodeRows' setjmp, which
// then returns false; libpng's message is dropped.
[[noreturn]] void stopEncoding(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// Packs one row of places at the bit depth, first dot in the high bits:
// a byte at a time, the last one padded with zero bits.
void packRow(const DisplayPicture& picture, const UsedColours& colours, int y, uint8_t* row,
             std::size_t rowBytes) {
    const uint8_t* dots = picture.dots + static_cast<std::size_t>(y) * picture.width;
    const uint8_t* placeOf = colours.placeOf.data();
    const int depth = colours.bitDepth;
    const int dotsPerByte = 8 / depth;
    int x = 0;
    // At depth 2, five dots with places 1, 2, 3, 0, 1 become 0x6C and 0x40: x runs on past the
    // width in the last byte, and zeros fill it.
    for (std::size_t k = 0; k < rowBytes; ++k) {
        unsigned byte = 0;
        for (int d = 0; d < dotsPerByte; ++d, ++x)
            byte = byte << depth | (x < picture.width ? placeOf[dots[x]] : 0u);
        row[k] = static_cast<uint8_t>(byte);
    }
}

bool encodeRows(png_structp png, png_infop info, FILE* file, const DisplayPicture& picture,
                const UsedColours& colours, uint8_t* row, std::size_t rowBytes) {
    // Must come before the other libpng calls here, as an error in any of them jumps back to this
    // line.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), colours.bitDepth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.palette.data(), static_cast<int>(colours.palette.size()));
    // Palette pictures compress best unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Random dots hardly compress: the fastest level loses little.
    png_set_compression_level(png, fastestCompression);
    // Writes the header and palette, so everything set above has to be in place by now.
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        packRow(picture, colours, y, row, rowBytes);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// "a/b.png" gives "a", "/b.png" gives "/" and a bare "b.png" gives ".".
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writePalettePng(const std::string& path, const DisplayPicture& picture, std::string* why) {
    if (picture.width < 1 || picture.height < 1) {
        *why = "no picture to write";
        return false;
    }
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        *why = path + " is a directory";
        return false;
    }
    // A new or regular file is written under a temporary name and renamed at the end. Anything
    // else, such as a device or pipe, is opened and written directly, since a rename would replace
    // the node itself.
    const bool replaced = !exists || S_ISREG(status.st_mode);
    std::string temporary;
    int descriptor = -1;
    if (replaced) {
        // In the target's own directory, because rename cannot cross file systems.
        temporary = directoryOf(path) + "/.mirl-png-XXXXXX";
        descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (descriptor >= 0) {
            // mkostemp creates the file for its owner only. The umask can be read only by setting
            // it, so it is put back at once; with 022 the file gets mode 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(descriptor, 0666 & ~mask);
        }
    } else {
        descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        *why = "cannot write " + path + ": " + std::strerror(errno);
        if (descriptor >= 0) ::close(descriptor);
        if (replaced && descriptor >= 0) ::unlink(temporary.c_str());
        return false;
    }

    const UsedColours colours = usedColours(picture);
    // Rounded up to whole bytes: 5 dots of 2 bits are 10 bits, so 2 bytes.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(picture.width) * colours.bitDepth + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopEncoding, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && encodeRows(png, info, file, picture, colours, row.data(), rowBytes);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    const int writeError = std::ferror(file) ? errno : 0;
    // fclose stands first so that it runs even after a failed encoding; it also flushes the last
    // bytes, so a full disk may show only here.
    written = std::fclose(file) == 0 && written && writeError == 0;
    // Only a completely written and closed file takes the target's name; until then an existing
    // picture stays untouched.
    if (written && replaced && ::rename(temporary.c_str(), path.c_str()) != 0) written = false;
    if (!written) {
        *why = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
        if (replaced) ::unlink(temporary.c_str());
    }
    return written;
}
