// HP PaintJet colour raster: three planes a row (ESC *r3U), the printer's
// palette index of a dot made of one bit from each plane (red, green, blue:
// 0 black ... 7 white). Our colour 0 is the paper and 7 full ink, so colour
// c prints as palette index 7 - c: the bits of c say which of cyan, magenta
// and yellow ink the dot takes (1 cyan, 2 magenta, 3 blue, 4 yellow,
// 5 green, 6 red, 7 black).
//
// Every row from the top of the paper to the last row of ink is sent at the
// raster width (the page's last column of ink), since a short row or a
// missing one would print black; paper rows cost a few bytes each with the
// run-length compression (ESC *b1M). The PaintJet takes one command per
// escape sequence here, never combined ones.
#include <algorithm>

#include "platform/printers/encoders.h"

namespace printers {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int planes = 3;
constexpr int inkMask = 7;
constexpr int rowsPerBand = 32; // how often the watch is asked

} // namespace

void encodePaintJet(const PrinterPage& page, const PrinterResolution& resolution,
                    PrintOutput& out) {
    const InkBounds ink = page.paperInk();
    out.put(ESC);
    out.put('E');
    out.print("\x1b*t%dR", resolution.dotsPerInchAcross);
    if (!ink.empty()) {
        const int width = ink.right + 1;
        const int rows = ink.bottom + 1;
        const int rowBytes = (width + 7) / 8;
        out.print("\x1b*r%dS", width);
        out.print("\x1b*r%dT", rows);
        out.print("\x1b*r%dU", planes);
        out.print("\x1b*b1M");
        out.print("\x1b*r0A");
        std::vector<uint8_t> dots(page.paperWidth()), code;
        std::vector<uint8_t> planeBits(static_cast<std::size_t>(planes) * rowBytes);
        for (int y = 0; y < rows; ++y) {
            page.paperRow(y, dots.data());
            // Plane bits are set where the printer's palette index has them.
            std::fill(planeBits.begin(), planeBits.end(), 0xFF);
            for (int x = 0; x < width; ++x) {
                const int index = inkMask - (dots[x] & inkMask);
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
                for (int plane = 0; plane < planes; ++plane)
                    if (!(index >> plane & 1))
                        planeBits[static_cast<std::size_t>(plane) * rowBytes + (x >> 3)] &=
                            static_cast<uint8_t>(~bit);
            }
            for (int plane = 0; plane < planes; ++plane) {
                code.clear();
                appendRepeatPairs(
                    std::span(planeBits.data() + static_cast<std::size_t>(plane) * rowBytes,
                              rowBytes),
                    code);
                out.print("\x1b*b%zu%c", code.size(), plane == planes - 1 ? 'W' : 'V');
                out.put(code.data(), code.size());
            }
            if (y % rowsPerBand == rowsPerBand - 1 && !out.band()) return;
        }
        out.print("\x1b*rB");
    }
    out.endJob('E');
}

} // namespace printers
