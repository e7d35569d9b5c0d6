// The display palettes (to be completed with the exact VGA default palette).
#include "platform/graphics/display_window.h"

namespace {
constexpr Palette makeEga() {
    Palette p{};
    constexpr uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                  0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                  0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 256; ++i) p[i] = ega[i % 16];
    return p;
}
constexpr Palette ega = makeEga();
} // namespace

const Palette& egaPalette() { return ega; }
const Palette& vgaDefaultPalette() { return ega; }
const Palette& monochromePalette() {
    static const Palette mono = [] {
        Palette p{};
        for (int i = 0; i < 256; ++i) p[i] = (i & 1) ? 0xFFFFFF : 0x000000;
        return p;
    }();
    return mono;
}
