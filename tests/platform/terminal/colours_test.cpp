// PC attributes on the terminal's colours, for each colour depth.
#include <gtest/gtest.h>

#include <set>

#include "platform/terminal/terminal_colours.h"

namespace {

TEST(TerminalColours, PcColourOrderToCursesOrder) {
    // PC: black blue green cyan red magenta brown grey; curses swaps red and blue.
    const int16_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(cursesColourOf(c), expected[c]) << "colour " << c;
    for (int c = 0; c < 16; ++c) EXPECT_EQ(cursesColourOf(cursesColourOf(c)), c);
}

TEST(TerminalColours, NearestPaletteColoursOfThe16PcColours) {
    // The fixed part of the 256-colour palette: brown stays brown (130,
    // #af5f00), not the yellow that the terminal's colour 3 often is.
    const int16_t expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(nearestPalette256(pcColourRgb[c]), expected[c]) << "colour " << c;
}

TEST(TerminalColours, PaletteDepthUsesOnePairPerCombination) {
    std::set<int> pairs;
    for (int attribute = 0; attribute < 256; ++attribute) {
        const CellStyle style =
            styleForAttribute(static_cast<uint8_t>(attribute), ColourDepth::palette256);
        EXPECT_EQ(style.blink, (attribute & 0x80) != 0);
        EXPECT_FALSE(style.bold);
        EXPECT_FALSE(style.blankGlyph);
        ASSERT_GE(style.pair, 1);
        ASSERT_LE(style.pair, pairsNeeded(ColourDepth::palette256));
        const PairColours colours = coloursOfPair(style.pair, ColourDepth::palette256);
        EXPECT_EQ(colours.foreground, style.foreground);
        EXPECT_EQ(colours.background, style.background);
        EXPECT_EQ(style.foreground, nearestPalette256(pcColourRgb[attribute & 15]));
        EXPECT_EQ(style.background, nearestPalette256(pcColourRgb[attribute >> 4 & 7]));
        pairs.insert(style.pair);
    }
    EXPECT_EQ(pairs.size(), 128u); // blink shares the pair of its colours
}

TEST(TerminalColours, SixteenColourDepthUsesTheTerminalColours) {
    const CellStyle style = styleForAttribute(0x1F, ColourDepth::sixteen);
    EXPECT_EQ(style.foreground, 15);
    EXPECT_EQ(style.background, 4);
    const CellStyle brown = styleForAttribute(0x06, ColourDepth::sixteen);
    EXPECT_EQ(brown.foreground, 3);
}

TEST(TerminalColours, EightColoursShowBrightForegroundsBold) {
    struct Case {
        uint8_t attribute;
        int16_t foreground, background;
        bool bold;
    };
    const Case cases[] = {
        {0x07, 7, 0, false}, // normal grey on black
        {0x1F, 7, 4, true},  // bright white on blue
        {0x17, 7, 4, false}, // attrNormal
        {0x5F, 7, 5, true},  // attrReverse
        {0x08, 0, 0, true},  // the shadow: dark grey on black
        {0x4E, 3, 1, true},  // yellow on red
    };
    for (const Case& c : cases) {
        const CellStyle style = styleForAttribute(c.attribute, ColourDepth::eight);
        EXPECT_EQ(style.foreground, c.foreground) << std::hex << int(c.attribute);
        EXPECT_EQ(style.background, c.background) << std::hex << int(c.attribute);
        EXPECT_EQ(style.bold, c.bold) << std::hex << int(c.attribute);
        EXPECT_FALSE(style.blankGlyph);
    }
}

TEST(TerminalColours, EightColourPairsFitIn63AndMatchTheirColours) {
    // TERM=screen: 64 pairs, pair 0 being the terminal's own defaults.
    std::set<int> pairs;
    for (int attribute = 0; attribute < 128; ++attribute) {
        const CellStyle style =
            styleForAttribute(static_cast<uint8_t>(attribute), ColourDepth::eight);
        ASSERT_GE(style.pair, 1) << attribute;
        ASSERT_LE(style.pair, 63) << attribute;
        const PairColours colours = coloursOfPair(style.pair, ColourDepth::eight);
        EXPECT_EQ(colours.background, style.background) << attribute;
        if (!style.blankGlyph) {
            EXPECT_EQ(colours.foreground, style.foreground) << attribute;
        }
        pairs.insert(style.pair);
    }
    EXPECT_EQ(pairs.size(), 63u);
    // Magenta on magenta gave its pair to black on black: it shows as a
    // blank on magenta, and its bright form as bold white on magenta.
    EXPECT_TRUE(styleForAttribute(0x55, ColourDepth::eight).blankGlyph);
    EXPECT_EQ(styleForAttribute(0x55, ColourDepth::eight).background, 5);
    const CellStyle bright = styleForAttribute(0x5D, ColourDepth::eight);
    EXPECT_FALSE(bright.blankGlyph);
    EXPECT_TRUE(bright.bold);
    EXPECT_EQ(bright.foreground, 7);
}

TEST(TerminalColours, MonochromeAttributes) {
    struct Case {
        uint8_t attribute;
        bool bold, reverse, underline, blank, blink;
    };
    const Case cases[] = {
        {0x07, false, false, false, false, false}, // normal
        {0x0F, true, false, false, false, false},  // bright
        {0x70, false, true, false, false, false},  // reverse
        {0x01, false, false, true, false, false},  // underline
        {0x00, false, false, false, true, false},  // nothing shows
        {0x87, false, false, false, false, true},  // blinking
    };
    for (const Case& c : cases) {
        const CellStyle style = styleForAttribute(c.attribute, ColourDepth::mono);
        EXPECT_EQ(style.bold, c.bold) << std::hex << int(c.attribute);
        EXPECT_EQ(style.reverse, c.reverse) << std::hex << int(c.attribute);
        EXPECT_EQ(style.underline, c.underline) << std::hex << int(c.attribute);
        EXPECT_EQ(style.blankGlyph, c.blank) << std::hex << int(c.attribute);
        EXPECT_EQ(style.blink, c.blink) << std::hex << int(c.attribute);
        EXPECT_EQ(style.pair, 0);
    }
}

TEST(TerminalColours, DepthOfATerminal) {
    struct Case {
        int colours, pairs;
        bool noColour;
        ColourDepth depth;
    };
    const Case cases[] = {
        {256, 65536, false, ColourDepth::palette256}, // tmux-256color
        {256, 65536, true, ColourDepth::mono},        // NO_COLOR
        {16, 256, false, ColourDepth::sixteen},
        {16, 64, false, ColourDepth::eight}, // too few pairs for 16 x 8
        {8, 64, false, ColourDepth::eight},  // screen, linux
        {0, 0, false, ColourDepth::mono},    // vt100
        {-1, -1, false, ColourDepth::mono},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depthFor(c.colours, c.pairs, c.noColour), c.depth) << c.colours << " " << c.pairs;
}

} // namespace
