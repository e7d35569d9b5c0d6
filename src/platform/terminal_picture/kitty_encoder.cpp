// The kitty graphics encoder: the band's dots scaled (each frame dot repeated
// scale times across, each frame row scale times down), packed either as
// 24-bit RGB compressed with zlib (o=z) or as a palette PNG (f=100),
// whichever is smaller, then base64 in chunks of 4096 characters, each chunk
// its own escape sequence.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>

#include "platform/graphics/png_rows.h"
#include "platform/terminal_picture/picture_encoders.h"

namespace {

constexpr std::size_t chunkCharacters = 4096;               // the protocol's largest chunk
constexpr std::size_t chunkBytes = chunkCharacters / 4 * 3; // the bytes one chunk holds
constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Fast levels: a band is sent while the plot goes on, and a higher level
// saves little on random dots.
constexpr int zlibLevel = 1;
constexpr int pngLevel = 6;

// Appends `count` bytes as base64 (padded).
void appendBase64(std::string& out, const uint8_t* bytes, std::size_t count) {
    const std::size_t start = out.size();
    out.resize(start + (count + 2) / 3 * 4);
    char* to = &out[start];
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t group =
            uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        to[0] = base64Digits[group >> 18];
        to[1] = base64Digits[group >> 12 & 63];
        to[2] = base64Digits[group >> 6 & 63];
        to[3] = base64Digits[group & 63];
        to += 4;
    }
    if (i < count) {
        const bool two = i + 1 < count;
        const uint32_t group = uint32_t{bytes[i]} << 16 | (two ? uint32_t{bytes[i + 1]} << 8 : 0);
        to[0] = base64Digits[group >> 18];
        to[1] = base64Digits[group >> 12 & 63];
        to[2] = two ? base64Digits[group >> 6 & 63] : '=';
        to[3] = '=';
    }
}

// Each index its own place in the PNG's palette.
constexpr std::array<uint8_t, 256> samePlaces = [] {
    std::array<uint8_t, 256> places{};
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = static_cast<uint8_t>(i);
    return places;
}();

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The PNG of palette rows encoded in memory, into `out`; false when libpng
// failed (memory).
bool encodePalettePngInMemory(std::vector<uint8_t>& out, png_uint_32 width, png_uint_32 height,
                              int depth, const png_color* colours, int colourCount,
                              png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToVector, nullptr);
    png_set_IHDR(png, info, width, height, depth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colourCount);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, pngLevel);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void KittyEncoder::scaleBand(const FrameBuffer& frame, int scale, int firstRow, int rowCount) {
    const int width = frame.width;
    const std::size_t rowDots = static_cast<std::size_t>(width) * scale;
    dots_.resize(rowDots * rowCount);
    uint8_t* to = dots_.data();
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        // A scaled row like the one above (same frame row) is copied whole.
        if (row > firstRow && row / scale == (row - 1) / scale) {
            std::memcpy(to, to - rowDots, rowDots);
            to += rowDots;
            continue;
        }
        const uint8_t* dots = &frame.pixels[static_cast<std::size_t>(row / scale) * width];
        for (int x = 0; x < width; ++x) {
            std::memset(to, dots[x], static_cast<std::size_t>(scale));
            to += scale;
        }
    }
}

void KittyEncoder::packZlib(const Palette& palette) {
    rgb_.resize(dots_.size() * 3);
    uint8_t* to = rgb_.data();
    for (const uint8_t dot : dots_) {
        const uint32_t rgb = palette[dot];
        to[0] = static_cast<uint8_t>(rgb >> 16);
        to[1] = static_cast<uint8_t>(rgb >> 8);
        to[2] = static_cast<uint8_t>(rgb);
        to += 3;
    }
    uLongf length = compressBound(static_cast<uLong>(rgb_.size()));
    zlib_.resize(length);
    if (compress2(zlib_.data(), &length, rgb_.data(), static_cast<uLong>(rgb_.size()), zlibLevel) !=
        Z_OK)
        length = 0;
    zlib_.resize(length);
}

void KittyEncoder::packPng(const Palette& palette, int width, int height) {
    png_.clear();
    const int highest = dots_.empty() ? 0 : *std::max_element(dots_.begin(), dots_.end());
    const int depth = png_rows::bitDepthFor(static_cast<std::size_t>(highest) + 1);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * depth + 7) / 8;
    packed_.assign(rowBytes * height, 0);
    for (int y = 0; y < height; ++y)
        png_rows::packRow(&dots_[static_cast<std::size_t>(y) * width], width, depth,
                          samePlaces.data(), &packed_[static_cast<std::size_t>(y) * rowBytes]);
    rowPointers_.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        rowPointers_[y] = &packed_[static_cast<std::size_t>(y) * rowBytes];
    std::array<png_color, 256> colours{};
    for (int i = 0; i <= highest; ++i)
        colours[i] = {static_cast<png_byte>(palette[i] >> 16),
                      static_cast<png_byte>(palette[i] >> 8), static_cast<png_byte>(palette[i])};

    if (!encodePalettePngInMemory(png_, static_cast<png_uint_32>(width),
                                  static_cast<png_uint_32>(height), depth, colours.data(),
                                  highest + 1, rowPointers_.data()))
        png_.clear(); // out of memory: zlib then
}

void KittyEncoder::encodeBand(const FrameBuffer& frame, const Palette& palette, int scale,
                              int firstRow, int rowCount, uint32_t imageId, std::string& out) {
    const int width = frame.width * scale;
    scaleBand(frame, scale, firstRow, rowCount);
    packZlib(palette);
    packPng(palette, width, rowCount);
    const bool png = !png_.empty() && (zlib_.empty() || png_.size() < zlib_.size());
    lastFormat_ = png ? KittyFormat::png : KittyFormat::zlibRgb;
    const std::vector<uint8_t>& data = png ? png_ : zlib_;

    const std::size_t total = data.size();
    out.reserve(out.size() + total / 3 * 4 + total / chunkBytes * 16 + 96);
    for (std::size_t sent = 0; sent < total || sent == 0;) {
        const std::size_t count = std::min(chunkBytes, total - sent);
        const bool more = sent + count < total;
        out += "\033_G";
        if (sent == 0) {
            out += png ? "a=T,f=100,s=" : "a=T,f=24,o=z,s=";
            appendDecimal(out, static_cast<uint32_t>(width));
            out += ",v=";
            appendDecimal(out, static_cast<uint32_t>(rowCount));
            out += ",i=";
            appendDecimal(out, imageId);
            out += ",C=1,";
        }
        // No reply, said in every chunk: some terminals read the quiet key
        // of each chunk alone, and a reply would arrive as typed keys.
        out += more ? "q=2,m=1;" : "q=2,m=0;";
        appendBase64(out, data.data() + sent, count);
        out += "\033\\";
        sent += count;
        if (total == 0) break;
    }
}
