// The colours of the display modes and of pages, as 0xRRGGBB for each colour
// index: the 16 EGA colours, the VGA default 256-colour palette, and
// Hercules' black and white. The display windows show frames through them;
// the printers derive the colours of their pages from them.
#pragma once

#include <array>
#include <cstdint>

using Palette = std::array<uint32_t, 256>;

const Palette& egaPalette();
const Palette& vgaDefaultPalette();
const Palette& monochromePalette();
