// HP LaserJet pages in PCL raster graphics. The raster starts at the top
// left corner of the logical page; runs of blank rows are skipped with
// ESC *b#Y, and every other row goes as PackBits (compression 2) or as a
// delta against the row before (compression 3), whichever is shorter, the
// compression command sent only when it changes. The first row after a skip
// is always PackBits: printers differ on what a skip does to the seed row. Rows end at the page's
// last column of ink.
#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>

#include "platform/printers/encoders.h"

namespace printers {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int packBitsCompression = 2;
constexpr int deltaRowCompression = 3;

// PCL page size codes (ESC &l#A) of the papers that have one.
struct PageSizeCode {
    PaperSize paper;
    int code;
};
constexpr std::array<PageSizeCode, 6> pageSizeCodes{{
    {{184150, 266700}, 1},  // executive
    {{215900, 279400}, 2},  // letter
    {{215900, 355600}, 3},  // legal
    {{279400, 431800}, 6},  // ledger
    {{148000, 210000}, 25}, // A5
    {{210000, 297000}, 26}, // A4
}};

} // namespace

void encodeLaserJet(const PrinterPage& page, const PrinterResolution& resolution,
                    const PaperSize& paper, PrintOutput& out) {
    const InkBounds ink = page.paperInk();
    out.put(ESC);
    out.put('E');
    for (const PageSizeCode& size : pageSizeCodes)
        if (size.paper.width_um == paper.width_um && size.paper.height_um == paper.height_um)
            out.print("\x1b&l%dA", size.code);
    out.print("\x1b&l0O"); // portrait: a landscape picture is turned on the page already
    out.print("\x1b*t%dR", resolution.dotsPerInchAcross);
    out.print("\x1b*p0x0Y");

    if (!ink.empty()) {
        const int width = ink.right + 1;
        const int rowBytes = (width + 7) / 8;
        out.print("\x1b*r%dS", width);
        out.print("\x1b*r1A");
        std::vector<uint8_t> dots(width), row(rowBytes), seed(rowBytes, 0);
        std::vector<uint8_t> packed, delta;
        int compression = 0;
        int blankRows = ink.top;
        bool afterSkip = true;
        constexpr int rowsPerBand = 32; // how often the watch is asked
        for (int y = ink.top; y <= ink.bottom; ++y) {
            page.paperRowPart(y, 0, width, dots.data());
            packInkBits(dots.data(), width, row.data());
            int used = rowBytes;
            while (used > 0 && row[used - 1] == 0) --used;
            if (used == 0) {
                ++blankRows;
            } else {
                if (blankRows > 0) {
                    out.print("\x1b*b%dY", blankRows);
                    std::fill(seed.begin(), seed.end(), 0);
                    blankRows = 0;
                    afterSkip = true;
                }
                packed.clear();
                delta.clear();
                appendPackBits(std::span(row.data(), used), packed);
                appendDeltaRow(row, seed, delta);
                // A row equal to the seed row would be an empty delta, which
                // printers and readers do not agree on: one byte is replaced
                // by itself instead.
                if (delta.empty()) delta = {0, row[0]};
                // After skipped rows the next row is always PackBits, so that
                // the seed row is the same whatever a printer makes of a skip.
                const bool useDelta = !afterSkip && delta.size() < packed.size();
                afterSkip = false;
                const int wanted = useDelta ? deltaRowCompression : packBitsCompression;
                if (wanted != compression) {
                    out.print("\x1b*b%dM", wanted);
                    compression = wanted;
                }
                const std::vector<uint8_t>& code = useDelta ? delta : packed;
                out.print("\x1b*b%zuW", code.size());
                out.put(code.data(), code.size());
                seed = row;
            }
            if ((y - ink.top) % rowsPerBand == rowsPerBand - 1 && !out.band()) return;
        }
        out.print("\x1b*rB");
    }
    out.endJob('E');
}

} // namespace printers
