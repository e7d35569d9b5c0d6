// libpng reports errors by longjmp: the functions that call it after
// setjmp own nothing that needs a destructor.
#include "depth/depth_png.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/file_beside.h"

namespace {

// zlib's fastest level: a depth map's smooth rows shrink well at it.
constexpr int fastestLevel = 1;

void stopEncoding(png_structp png, png_const_charp) {
    std::longjmp(png_jmpbuf(png), 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

bool encodeHeader(png_structp png, png_infop info, FILE* file, int width, int height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_compression_level(png, fastestLevel);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 16,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    return true;
}

bool encodeRow(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_row(png, row);
    return true;
}

bool encodeEnd(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

struct Encoder {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopEncoding, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~Encoder() { png_destroy_write_struct(&png, &info); }
};

} // namespace

bool writeDepthPng(const std::string& path, DepthRows& rows, void (*progress)(int row, int rows),
                   std::string& why) {
    const int width = rows.header.width, height = rows.header.length;
    const bool toStandardOutput = dos::namesStandardOutput(path);
    std::string temporary;
    const int descriptor = toStandardOutput
                               ? ::dup(STDOUT_FILENO)
                               : dos::createFileBeside(path, ".mirl-depth-", temporary);
    FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        if (descriptor >= 0) ::close(descriptor);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return false;
    }
    bool written = false;
    {
        Encoder encoder;
        std::vector<uint16_t> depths(static_cast<std::size_t>(width));
        std::vector<png_byte> row(depths.size() * 2);
        written = encoder.info && encodeHeader(encoder.png, encoder.info, file, width, height);
        for (int y = 0; written && y < height; ++y) {
            rows.readDepths(depths.data());
            for (std::size_t x = 0; x < depths.size(); ++x) { // big-endian samples
                row[2 * x] = static_cast<png_byte>(depths[x] >> 8);
                row[2 * x + 1] = static_cast<png_byte>(depths[x] & 0xFF);
            }
            written = encodeRow(encoder.png, row.data());
            if (progress) progress(y + 1, height);
        }
        written = written && encodeEnd(encoder.png, encoder.info);
    }
    errno = 0;
    written = std::fflush(file) == 0 && written;
    written = (toStandardOutput || ::fsync(::fileno(file)) == 0 || errno == EINVAL) && written;
    written = std::fclose(file) == 0 && written;
    if (!temporary.empty()) {
        if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = false;
        if (!written) ::unlink(temporary.c_str());
    }
    if (!written) why = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
    return written;
}
