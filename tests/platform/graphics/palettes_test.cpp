// The display palettes against the colours of the EGA and the VGA BIOS.
#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/palettes.h"

namespace {

// Both palettes are compared with this one table. The index works as bits: 1 adds AA of blue, 2 of
// green, 4 of red, and 8 adds 55 to all three, so 12 is FF5555. Entry 6 breaks the rule: it would
// be AAAA00, but its green is halved to 55, which makes brown.
constexpr uint32_t egaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST(Palettes, EgaHasTheSixteenColoursWithBrown) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(egaPalette()[i], egaColours[i]) << i;
}

// Covers only entries 0 to 15; the two tests below take up the table from 16 on.
TEST(Palettes, VgaDefaultStartsWithTheEgaColours) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(vgaDefaultPalette()[i], egaColours[i]) << i;
}

// One expected colour, 0xRRGGBB with 8 bits a channel. A 6-bit DAC level v becomes v * 4 + v / 16,
// so 10h gives 64 + 1 = 41h and 3Fh gives the full FFh.
struct Entry {
    int index;
    uint32_t rgb;
};

TEST(Palettes, VgaDefaultGreyRampAndHueRings) {
    // The BIOS's DAC levels widened to 8 bits: 10h -> 41, 1Fh -> 7D, 27h -> 9E.
    const Entry entries[] = {
        // grey ramp 16..31
        {16, 0x000000},
        {17, 0x141414},
        {18, 0x202020},
        {19, 0x2C2C2C},
        {20, 0x383838},
        {21, 0x454545},
        {22, 0x515151},
        {23, 0x616161},
        {24, 0x717171},
        {25, 0x828282},
        {26, 0x929292},
        {27, 0xA2A2A2},
        {28, 0xB6B6B6},
        {29, 0xCBCBCB},
        {30, 0xE3E3E3},
        {31, 0xFFFFFF},
        // high intensity, high saturation: one whole turn of the hues
        {32, 0x0000FF},
        {33, 0x4100FF},
        {34, 0x7D00FF},
        {35, 0xBE00FF},
        {36, 0xFF00FF},
        {37, 0xFF00BE},
        {38, 0xFF007D},
        {39, 0xFF0041},
        {40, 0xFF0000},
        {41, 0xFF4100},
        {42, 0xFF7D00},
        {43, 0xFFBE00},
        {44, 0xFFFF00},
        {45, 0xBEFF00},
        {46, 0x7DFF00},
        {47, 0x41FF00},
        {48, 0x00FF00},
        {49, 0x00FF41},
        {50, 0x00FF7D},
        {51, 0x00FFBE},
        {52, 0x00FFFF},
        {53, 0x00BEFF},
        {54, 0x007DFF},
        {55, 0x0041FF},
        // the first colours of the other rings, and a few more
        {56, 0x7D7DFF},
        {57, 0x9E7DFF},
        {59, 0xDF7DFF},
        {80, 0xB6B6FF},
        {81, 0xC7B6FF},
        {104, 0x000071},
        {105, 0x1C0071},
        {128, 0x383871},
        {129, 0x453871},
        {152, 0x515171},
        {153, 0x595171},
        {176, 0x000041},
        {177, 0x100041},
        {200, 0x202041},
        {201, 0x282041},
        {224, 0x2C2C41},
        {225, 0x302C41},
        {236, 0x41412C},
        {247, 0x2C3041},
        // the last eight are black
        {248, 0x000000},
        {251, 0x000000},
        {255, 0x000000},
    };
    // The index is printed before std::hex, so a failure names it in decimal and the colour in
    // hex.
    for (const Entry& entry : entries)
        EXPECT_EQ(vgaDefaultPalette()[entry.index], entry.rgb)
            << "colour " << entry.index << std::hex << " got " << vgaDefaultPalette()[entry.index];
}

// The table above only samples the later rings; this catches a repeated hue at the indices it
// leaves out, such as 58.
TEST(Palettes, EveryHueRingHasTwentyFourDifferentColours) {
    // Nine rings of 24 follow the grey ramp: ring 8 starts at 32 + 8 * 24 = 224 and ends at 247,
    // just before the black entries.
    for (int ring = 0; ring < 9; ++ring) {
        // A new set for each ring, so a colour may recur in another ring but not within its own.
        std::set<uint32_t> colours;
        for (int hue = 0; hue < 24; ++hue)
            colours.insert(vgaDefaultPalette()[32 + ring * 24 + hue]);
        EXPECT_EQ(colours.size(), 24u) << "ring " << ring;
    }
}

// Only indices 0 and 1 are read.
TEST(Palettes, HerculesIsBlackAndWhite) {
    EXPECT_EQ(monochromePalette()[0], 0x000000u);
    EXPECT_EQ(monochromePalette()[1], 0xFFFFFFu);
}

} // namespace
