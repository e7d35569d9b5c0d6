// PC attributes to terminal colours; see terminal_colours.h.
#include "platform/terminal/terminal_colours.h"

namespace {

// Levels of the 6x6x6 colour cube of the 256-colour palette.
constexpr std::array<int, 6> cubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};
constexpr int firstCubeColour = 16;
constexpr int firstGreyColour = 232; // 24 greys, 8 + 10 * n
constexpr int greyCount = 24;

constexpr int squaredDistance(int r1, int g1, int b1, int r2, int g2, int b2) {
    return (r1 - r2) * (r1 - r2) + (g1 - g2) * (g1 - g2) + (b1 - b2) * (b1 - b2);
}

// 8-colour terminals have 64 pairs, pair 0 fixed to the terminal's defaults:
// pair bg * 8 + fg serves every combination but black on black, which takes
// the slot of magenta on magenta; that one is drawn as a blank on a pair with
// the same background.
constexpr int magentaOnMagentaSlot = 5 * 8 + 5;
constexpr int pairsOf16ColourDepths = 16 * 8;

// The table is filled once, on the first call, so drawing a cell doesn't repeat the palette
// search. The mask keeps the index within 0-15. Brown, AA5500h, becomes 16 + 36 * 3 + 6 * 1 + 0 =
// 130, the cube's AF5F00h.
int16_t paletteColourOf(int pcColour) {
    static const std::array<int16_t, 16> nearest = [] {
        std::array<int16_t, 16> table{};
        for (int c = 0; c < 16; ++c) table[c] = nearestPalette256(pcColourRgb[c]);
        return table;
    }();
    return nearest[pcColour & 15];
}

int16_t depthColour(int pcColour, ColourDepth depth) {
    return depth == ColourDepth::palette256 ? paletteColourOf(pcColour) : cursesColourOf(pcColour);
}

} // namespace

int16_t nearestPalette256(uint32_t rgb) {
    const int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    int best = firstCubeColour;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first cube colour tried
    // replaces it.
    int bestDistance = 1 << 30;
    for (int ri = 0; ri < 6; ++ri)
        for (int gi = 0; gi < 6; ++gi)
            for (int bi = 0; bi < 6; ++bi) {
                const int d =
                    squaredDistance(r, g, b, cubeLevels[ri], cubeLevels[gi], cubeLevels[bi]);
                // Strictly less, so a tie keeps the colour found earlier, and a grey must beat the
                // best cube colour to be taken.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = firstCubeColour + 36 * ri + 6 * gi + bi;
                }
            }
    // Dark grey 555555h is 300 from the cube's 5F5F5Fh but 27 from grey 8 (level 88), which gives
    // colour 240.
    for (int n = 0; n < greyCount; ++n) {
        const int level = 8 + 10 * n;
        const int d = squaredDistance(r, g, b, level, level, level);
        if (d < bestDistance) {
            bestDistance = d;
            best = firstGreyColour + n;
        }
    }
    return static_cast<int16_t>(best);
}

CellStyle styleForAttribute(uint8_t attribute, ColourDepth depth) {
    CellStyle style;
    const int foreground = attribute & 0x0F;
    const int background = attribute >> 4 & 0x07;
    style.blink = (attribute & 0x80) != 0;
    switch (depth) {
    case ColourDepth::mono:
        // As a monochrome adapter shows it: 70h is reverse, 01h underlined,
        // 00h (and 08h, 80h, 88h) nothing at all.
        style.bold = (attribute & 0x08) != 0;
        // The background is tested first: 70h also has foreground 0 and would otherwise be blanked
        // instead of reversed.
        if (background != 0) {
            style.reverse = true;
        } else if ((foreground & 7) == 0) {
            style.blankGlyph = true;
            style.bold = false;
        } else if ((foreground & 7) == 1) {
            style.underline = true;
        }
        return style;
    case ColourDepth::eight: {
        const int fg = foreground & 7;
        style.bold = (foreground & 8) != 0;
        style.foreground = cursesColourOf(fg);
        style.background = cursesColourOf(background);
        int slot = background * 8 + fg;
        // Pair 0 can't be given colours, so attribute 00h moves to slot 45, which coloursOfPair
        // defines as black on black.
        if (slot == 0) {
            slot = magentaOnMagentaSlot;
        } else if (slot == magentaOnMagentaSlot) {
            // Slot 45 is taken, so 55h becomes a blank on pair 40 (black on magenta). 5Dh has to
            // stay readable and becomes bold white on magenta, pair 47.
            slot = background * 8 + (style.bold ? 7 : 0);
            style.foreground = cursesColourOf(slot & 7);
            style.blankGlyph = !style.bold;
        }
        style.pair = static_cast<int16_t>(slot);
        return style;
    }
    case ColourDepth::sixteen:
    case ColourDepth::palette256:
        style.foreground = depthColour(foreground, depth);
        style.background = depthColour(background, depth);
        // The 1 skips pair 0, so pairs run from 1 to 128: 1Fh gives 1 + 16 + 15 = 32.
        // coloursOfPair undoes this sum, so the two must change together.
        style.pair = static_cast<int16_t>(1 + background * 16 + foreground);
        return style;
    }
    return style;
}

int pairsNeeded(ColourDepth depth) {
    switch (depth) {
    case ColourDepth::mono:
        return 0;
    case ColourDepth::eight:
        return 63;
    default:
        return pairsOf16ColourDepths;
    }
}

// Expects a pair from 1 to pairsNeeded(depth). At eight colours slot 45 is tested before the
// division, which would make it magenta on magenta.
PairColours coloursOfPair(int pair, ColourDepth depth) {
    if (depth == ColourDepth::eight) {
        if (pair == magentaOnMagentaSlot) return {cursesColourOf(0), cursesColourOf(0)};
        return {cursesColourOf(pair % 8), cursesColourOf(pair / 8)};
    }
    const int index = pair - 1;
    return {depthColour(index % 16, depth), depthColour(index / 16, depth)};
}

ColourDepth depthFor(int colours, int pairs, bool noColour) {
    if (noColour || colours < 8 || pairs < 64) return ColourDepth::mono;
    // The pair count includes pair 0, so 128 usable pairs need at least 129. A 256-colour terminal
    // with only 64 pairs falls through to eight.
    if (colours >= 256 && pairs > pairsOf16ColourDepths) return ColourDepth::palette256;
    if (colours >= 16 && pairs > pairsOf16ColourDepths) return ColourDepth::sixteen;
    return ColourDepth::eight;
}
