// The display palettes as 0xRRGGBB: the 16 EGA colours, the default
// 256-colour palette the VGA BIOS loads into the DAC at a mode set, and
// Hercules' black and white.
//
// The VGA DAC holds 6-bit levels (0..63). They are widened to 8 bits by
// replicating the top bits into the bottom ones, (v << 2) | (v >> 4), so 0
// stays 00, 63 becomes FF and every level keeps its place on the ramp
// (2Ah -> AA, 15h -> 55, 10h -> 41, 27h -> 9E).
#include "platform/graphics/palettes.h"

#include <cstddef>

namespace {

using DacLevel = uint8_t; // 0..63

constexpr uint32_t widen(DacLevel level) {
    return static_cast<uint32_t>((level << 2) | (level >> 4));
}
constexpr uint32_t dacColour(DacLevel red, DacLevel green, DacLevel blue) {
    return widen(red) << 16 | widen(green) << 8 | widen(blue);
}

// The EGA colours in PC order; colour 6 is brown, not dark yellow.
constexpr std::array<uint32_t, 16> egaColours{
    0x000000, // black
    0x0000AA, // blue
    0x00AA00, // green
    0x00AAAA, // cyan
    0xAA0000, // red
    0xAA00AA, // magenta
    0xAA5500, // brown
    0xAAAAAA, // light grey
    0x555555, // dark grey
    0x5555FF, // light blue
    0x55FF55, // light green
    0x55FFFF, // light cyan
    0xFF5555, // light red
    0xFF55FF, // light magenta
    0xFFFF55, // yellow
    0xFFFFFF, // white
};

// Colours 16..31 of the VGA default palette: a grey ramp, as DAC levels.
constexpr std::array<DacLevel, 16> greyRamp{0,  5,  8,  11, 14, 17, 20, 24,
                                            28, 32, 36, 40, 45, 50, 56, 63};

// Colours 32..247: nine rings of 24 hues, from blue over magenta, red,
// yellow, green and cyan back towards blue. A ring is given by the five DAC
// levels its components step through, lowest first; the rings go high,
// medium and low intensity, each at high, moderate and low saturation.
constexpr int huesPerRing = 24;
constexpr std::array<std::array<DacLevel, 5>, 9> hueRings{{
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, // high intensity, high saturation
    {0x1F, 0x27, 0x2F, 0x37, 0x3F}, // high intensity, moderate saturation
    {0x2D, 0x31, 0x36, 0x3A, 0x3F}, // high intensity, low saturation
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, // medium intensity, high saturation
    {0x0E, 0x11, 0x15, 0x18, 0x1C}, // medium intensity, moderate saturation
    {0x14, 0x16, 0x18, 0x1A, 0x1C}, // medium intensity, low saturation
    {0x00, 0x04, 0x08, 0x0C, 0x10}, // low intensity, high saturation
    {0x08, 0x0A, 0x0C, 0x0E, 0x10}, // low intensity, moderate saturation
    {0x0B, 0x0C, 0x0D, 0x0F, 0x10}, // low intensity, low saturation
}};
constexpr int firstHueColour = 32;
static_assert(firstHueColour + huesPerRing * hueRings.size() == 248,
              "the hue rings end where the eight black colours begin");

// Hue `hue` (0..23) of a ring: one component rises or falls through the
// five levels while the other two stay at the top or the bottom.
constexpr uint32_t ringColour(const std::array<DacLevel, 5>& level, int hue) {
    const int sextant = hue / 4; // blue, magenta, red, yellow, green, cyan
    const int step = hue % 4;
    const DacLevel low = level[0];
    const DacLevel high = level[4];
    const DacLevel rising = level[step];
    const DacLevel falling = level[4 - step];
    switch (sextant) {
    case 0:
        return dacColour(rising, low, high); // blue to magenta: red rises
    case 1:
        return dacColour(high, low, falling); // magenta to red: blue falls
    case 2:
        return dacColour(high, rising, low); // red to yellow: green rises
    case 3:
        return dacColour(falling, high, low); // yellow to green: red falls
    case 4:
        return dacColour(low, high, rising); // green to cyan: blue rises
    default:
        return dacColour(low, falling, high); // cyan to blue: green falls
    }
}

constexpr Palette makeEgaPalette() {
    Palette palette{};
    // Indexes past 15 never reach a 16-colour device; they repeat the 16.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = egaColours[i % 16];
    return palette;
}

constexpr Palette makeVgaDefaultPalette() {
    Palette palette{}; // 248..255 stay black
    for (std::size_t i = 0; i < egaColours.size(); ++i) palette[i] = egaColours[i];
    for (std::size_t i = 0; i < greyRamp.size(); ++i)
        palette[16 + i] = dacColour(greyRamp[i], greyRamp[i], greyRamp[i]);
    for (std::size_t ring = 0; ring < hueRings.size(); ++ring)
        for (int hue = 0; hue < huesPerRing; ++hue)
            palette[firstHueColour + ring * huesPerRing + hue] = ringColour(hueRings[ring], hue);
    return palette;
}

constexpr Palette makeMonochromePalette() {
    Palette palette{};
    // A two-colour device only ever sees 0 and 1; odd indexes are lit.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = (i & 1) ? 0xFFFFFF : 0x000000;
    return palette;
}

constexpr Palette ega = makeEgaPalette();
constexpr Palette vgaDefault = makeVgaDefaultPalette();
constexpr Palette monochrome = makeMonochromePalette();

static_assert(vgaDefault[6] == 0xAA5500, "brown");
static_assert(vgaDefault[32] == 0x0000FF && vgaDefault[40] == 0xFF0000, "first ring");

} // namespace

const Palette& egaPalette() {
    return ega;
}
const Palette& vgaDefaultPalette() {
    return vgaDefault;
}
const Palette& monochromePalette() {
    return monochrome;
}
