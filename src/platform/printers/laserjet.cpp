// HP LaserJet pages in PCL raster graphics. The job names the paper the page
// was laid out for (ESC &l#A; a size PCL has no code for goes as custom,
// 101) and puts the raster where the layout says on the sheet: a PCL
// printer's coordinates start at its logical page, which in portrait begins
// a fixed distance in from the sheet's left edge (1/4" on inch-sized paper,
// 284/1200" on metric paper, from HP's tables of logical page offsets) and
// at its top once the top margin is 0. Columns outside the logical page
// cannot be printed and are not sent. Runs of blank rows are skipped with
// ESC *b#Y, and every other row goes as PackBits (compression 2) or as a
// delta against the row before (compression 3), whichever is shorter, the
// compression command sent only when it changes. The first row after a skip
// is always PackBits: printers differ on what a skip does to the seed row.
// Rows end at the page's last column of ink.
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

constexpr int pclUnitsPerInch = 300; // ESC *p positions, after ESC E
constexpr int offsetUnitsPerInch = 1200;
// The logical page's left edge in portrait, in 1/1200".
constexpr int inchPaperOffset_1200 = 300;   // 1/4"
constexpr int metricPaperOffset_1200 = 284; // about 6 mm
constexpr int customPaperCode = 101;

// The PCL page size code (ESC &l#A) of each paper the page may be laid out
// for, and where its logical page begins.
struct PageSizeCode {
    PaperSize paper;
    int code;
    int logicalOffset_1200;
};
constexpr std::array<PageSizeCode, 8> pageSizeCodes{{
    {{184150, 266700}, 1, inchPaperOffset_1200},     // executive
    {{215900, 279400}, 2, inchPaperOffset_1200},     // letter
    {{215900, 355600}, 3, inchPaperOffset_1200},     // legal
    {{279400, 431800}, 6, inchPaperOffset_1200},     // ledger and tabloid
    {{148000, 210000}, 25, metricPaperOffset_1200},  // A5
    {{210000, 297000}, 26, metricPaperOffset_1200},  // A4
    {{297000, 420000}, 27, metricPaperOffset_1200},  // A3
    {{176000, 250000}, 100, metricPaperOffset_1200}, // B5 (ISO)
}};
// Any other size: PCL's custom paper, its logical page as on metric paper.
constexpr PageSizeCode customPaper{{0, 0}, customPaperCode, metricPaperOffset_1200};

const PageSizeCode& pageSizeCodeOf(const PaperSize& paper) {
    for (const PageSizeCode& size : pageSizeCodes)
        if (size.paper.width_um == paper.width_um && size.paper.height_um == paper.height_um)
            return size;
    return customPaper;
}

LostColumns lostColumns;

} // namespace

LostColumns lastLaserJetLostColumns() {
    return lostColumns;
}

void encodeLaserJet(const PrinterPage& page, const PrinterResolution& resolution,
                    const PaperSize& paper, PrintOutput& out) {
    const InkBounds ink = page.paperInk();
    const PageSizeCode& size = pageSizeCodeOf(paper);
    out.put(ESC);
    out.put('E');
    out.print("\x1b&l%dA", size.code);
    out.print("\x1b&l0O"); // portrait: a landscape picture is turned on the page already
    out.print("\x1b&l0E"); // top margin 0: row 0 is the top of the sheet
    out.print("\x1b*t%dR", resolution.dotsPerInchAcross);

    // The sheet columns the logical page holds, and where the first of
    // them lies in the logical page's coordinates.
    const int unitsPerDot = pclUnitsPerInch / resolution.dotsPerInchAcross;
    const int offsetUnits = size.logicalOffset_1200 * pclUnitsPerInch / offsetUnitsPerInch;
    const int sheetUnits = dotsAcross(paper.width_um, pclUnitsPerInch);
    const int firstColumn = (offsetUnits + unitsPerDot - 1) / unitsPerDot;
    const int printableEnd = (sheetUnits - offsetUnits) / unitsPerDot;
    const int endColumn = std::min(ink.right + 1, printableEnd);
    lostColumns = ink.empty() ? LostColumns{}
                              : LostColumns{std::max(0, firstColumn - ink.left),
                                            std::max(0, ink.right + 1 - printableEnd)};
    out.print("\x1b*p%dx0Y", firstColumn * unitsPerDot - offsetUnits);

    if (!ink.empty() && endColumn > firstColumn) {
        const int width = endColumn - firstColumn;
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
            page.paperRowPart(y, firstColumn, width, dots.data());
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
