// PC text attributes (bits 0-3 foreground, 4-6 background, 7 blink) on the
// terminal's colours. What a terminal can show decides the depth:
// - palette256: the 16 PC colours as their nearest colours of the fixed part
//   of the 256-colour palette (16-255), so brown is brown and the colours do
//   not follow the terminal's theme;
// - sixteen: the terminal's own 16 colours;
// - eight: 8 colours, a bright foreground drawn bold (TERM=screen, linux);
// - mono: no colours (or NO_COLOR): intensity as bold, a background as
//   reverse video, attribute 01h as underline.
// Pure functions, so that the mapping is testable without a terminal.
#pragma once

#include <array>
#include <cstdint>

enum class ColourDepth { mono, eight, sixteen, palette256 };

// The curses colour number of PC colour c (PC order blue-green-red, curses
// order red-green-blue): {0,4,2,6,1,5,3,7}[c & 7], plus 8 for bright.
constexpr int16_t cursesColourOf(int pcColour) {
    constexpr std::array<int16_t, 8> swapRedBlue = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<int16_t>(swapRedBlue[pcColour & 7] + (pcColour & 8));
}

// The 16 PC colours as VGA shows them, 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> pcColourRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The colour of the 256-colour palette (16-255: the 6x6x6 cube and the grey
// ramp) nearest to 0xRRGGBB.
int16_t nearestPalette256(uint32_t rgb);

// How one attribute is drawn: curses colours (-1 where the depth has none),
// the colour pair to use (0 in mono) and the video attributes.
struct CellStyle {
    int16_t foreground = -1;
    int16_t background = -1;
    int16_t pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool blankGlyph = false; // draw a blank instead of the character
};

CellStyle styleForAttribute(uint8_t attribute, ColourDepth depth);

// The colour pairs a depth uses: pair numbers 1..pairsNeeded, each with the
// colours styleForAttribute gives it.
int pairsNeeded(ColourDepth depth);
struct PairColours {
    int16_t foreground;
    int16_t background;
};
PairColours coloursOfPair(int pair, ColourDepth depth);

// The depth for a terminal with `colours` colours and `pairs` colour pairs;
// noColour (NO_COLOR set) forces mono.
ColourDepth depthFor(int colours, int pairs, bool noColour);
