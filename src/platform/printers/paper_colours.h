// How bare paper and full ink look as RGB (0xRRGGBB), in the printers'
// colours and in the palette of PostScript pages.
#pragma once

#include <cstdint>

namespace printers {

inline constexpr uint32_t paperWhite = 0xFFFFFF;
inline constexpr uint32_t fullInk = 0x000000;

} // namespace printers
