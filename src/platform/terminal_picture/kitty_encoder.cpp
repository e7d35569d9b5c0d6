// The kitty graphics encoder: the band's dots through the palette into RGB
// (each frame dot repeated scale times across, each frame row scale times
// down), then base64 in chunks of 4096 characters, each chunk its own
// escape sequence.
#include <algorithm>
#include <cstring>

#include "platform/terminal_picture/picture_encoders.h"

namespace {

constexpr std::size_t chunkCharacters = 4096;               // the protocol's largest chunk
constexpr std::size_t chunkBytes = chunkCharacters / 4 * 3; // the RGB bytes one chunk holds
constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

} // namespace

void KittyEncoder::encodeBand(const FrameBuffer& frame, const Palette& palette, int scale,
                              int firstRow, int rowCount, uint32_t imageId, std::string& out) {
    const int width = frame.width;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * scale * 3;
    rgb_.resize(rowBytes * rowCount);
    uint8_t* to = rgb_.data();
    for (int row = firstRow; row < firstRow + rowCount; ++row) {
        // A scaled row like the one above (same frame row) is copied whole.
        if (row > firstRow && row / scale == (row - 1) / scale) {
            std::memcpy(to, to - rowBytes, rowBytes);
            to += rowBytes;
            continue;
        }
        const uint8_t* dots = &frame.pixels[static_cast<std::size_t>(row / scale) * width];
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = palette[dots[x]];
            for (int copy = 0; copy < scale; ++copy) {
                to[0] = static_cast<uint8_t>(rgb >> 16);
                to[1] = static_cast<uint8_t>(rgb >> 8);
                to[2] = static_cast<uint8_t>(rgb);
                to += 3;
            }
        }
    }

    const std::size_t total = rgb_.size();
    out.reserve(out.size() + total / 3 * 4 + total / chunkBytes * 16 + 96);
    for (std::size_t sent = 0; sent < total || sent == 0;) {
        const std::size_t count = std::min(chunkBytes, total - sent);
        const bool more = sent + count < total;
        out += "\033_G";
        if (sent == 0) {
            out += "a=T,f=24,s=";
            appendDecimal(out, static_cast<uint32_t>(width * scale));
            out += ",v=";
            appendDecimal(out, static_cast<uint32_t>(rowCount));
            out += ",i=";
            appendDecimal(out, imageId);
            out += ",C=1,";
        }
        // No reply, said in every chunk: some terminals read the quiet key
        // of each chunk alone, and a reply would arrive as typed keys.
        out += more ? "q=2,m=1;" : "q=2,m=0;";
        appendBase64(out, rgb_.data() + sent, count);
        out += "\033\\";
        sent += count;
        if (total == 0) break;
    }
}
