// The two ways a terminal is sent a picture: sixel graphics (DEC's, drawn by
// xterm as a VT340, foot, mlterm, WezTerm, ...) and the kitty graphics
// protocol. Both encode one band of the frame: the scaled rows
// [firstRow, firstRow + rowCount) across the whole width, every frame dot an
// exact scale x scale block (no resampling). The encoders keep their scratch
// memory from call to call, so a picture costs no allocation per dot, and
// append to `out`, which the caller empties and reuses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/display_window.h"

// Sixel. The frame's colour indices are the colour registers (the 256-colour
// modes use 256 of them); only the registers the band uses are defined, each
// as the nearest colour sixel can name (levels are given in percent, so a
// channel comes out within 1.3 of the palette's). Dots of value 0 in a sixel
// stay as they were (transparent background), and every dot of the band is
// painted by one colour, so a band sent again replaces itself exactly.
class SixelEncoder {
  public:
    void encodeBand(const FrameBuffer& frame, const Palette& palette, int scale, int firstRow,
                    int rowCount, std::string& out);

  private:
    void encodeLineByLists(const uint8_t* const* rows, int width, int scale, std::string& out);
    void encodeLineByMasks(const uint8_t* const* rows, int width, int scale, std::string& out);

    struct Entry {
        int x;        // frame column
        int next;     // next entry of the same colour, -1 at the end
        uint8_t bits; // which of the six rows this colour paints there
    };
    std::vector<Entry> entries_;
    std::vector<int> head_ = std::vector<int>(256);
    std::vector<int> tail_ = std::vector<int>(256);
    std::vector<int> lastX_ = std::vector<int>(256);
    std::vector<uint8_t> coloursInLine_; // in order of first appearance
    std::vector<uint8_t> masks_;         // per colour, its sixel of each column
    std::vector<uint8_t> inLine_ = std::vector<uint8_t>(256);
};

// Kitty: the band as 24-bit RGB compressed with zlib (f=24, o=z) or as a
// palette PNG (f=100), whichever comes out smaller, base64 in chunks of at
// most 4096 bytes (m=1 while more follow), placed at the cursor without
// moving it (C=1), with no replies (q=2). Sending the same image id again
// replaces the image and its placement.
enum class KittyFormat { zlibRgb, png };

class KittyEncoder {
  public:
    void encodeBand(const FrameBuffer& frame, const Palette& palette, int scale, int firstRow,
                    int rowCount, uint32_t imageId, std::string& out);
    KittyFormat lastFormat() const { return lastFormat_; }

  private:
    void scaleBand(const FrameBuffer& frame, int scale, int firstRow, int rowCount);
    void packZlib(const Palette& palette);
    void packPng(const Palette& palette, int width, int height);

    std::vector<uint8_t> dots_; // the scaled band's colour indices
    std::vector<uint8_t> rgb_;
    std::vector<uint8_t> zlib_;
    std::vector<uint8_t> packed_; // PNG rows of packed indices
    std::vector<uint8_t*> rowPointers_;
    std::vector<uint8_t> png_;
    KittyFormat lastFormat_ = KittyFormat::zlibRgb;
};

// Appends `value` in decimal (the numbers of escape sequences), without
// allocating.
inline void appendDecimal(std::string& out, uint32_t value) {
    char digits[10];
    int length = 0;
    do {
        digits[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (length > 0) out.push_back(digits[--length]);
}

// The kitty command that removes every picture on the screen, data and all.
inline constexpr const char* kittyDeleteAll = "\033_Ga=d,d=A,q=2\033\\";
