// HP PaintJet colour raster: three planes a row (ESC *r3U), the printer's
// palette index of a dot made of one bit from each plane (red, green, blue:
// 0 black ... 7 white). Our colour 0 is the paper and 7 full ink, so colour
// c prints as palette index 7 - c: the bits of c say which of cyan, magenta
// and yellow ink the dot takes (1 cyan, 2 magenta, 3 blue, 4 yellow,
// 5 green, 6 red, 7 black).
//
// Every row from the top of the paper to the last row of ink is sent at the
// raster width (the page's last column of ink): the printer fills a short
// plane row with clear bits, and clear bits print black, so paper has to
// be sent as set bits. What a row can leave off is its tail of clear bits,
// which the fill gives back: a plain plane row (ESC *b0M) ends at its last
// byte with a bit set. Rows of pairs are sent whole, since pjtoppm reads
// past the end of a short one.
//
// Each row goes in whichever of the two compression modes gives it fewer
// bytes: run-length pairs (ESC *b1M), in which paper rows cost a few bytes
// each, or the plain plane bytes, half the bytes of pairs on random dots.
// A mode command (ESC *b#M) goes only where the mode changes, and only
// between rows, never between the planes of one row. Neither mode reads
// the row before (only delta-row compression, which the page does not use,
// works against a seed row), so a change touches no row but the ones it
// is given for. A row changes the mode only when the other saves it more
// than the mode command's bytes. Each row is read once, in order, as a
// page whose picture rows are made while it is sent requires.
//
// Readers of PaintJet files do not follow a mode change: netpbm's pjtoppm
// decodes every row in the last mode it was given, so a page that changes
// mode is read by it one stretch of a single mode at a time. The paper
// above the ink and left of it is sent as rows of paper rather than
// skipped by moving the cursor: pjtoppm takes no horizontal move and fails
// on a vertical one. The PaintJet takes one command per escape sequence
// here, never combined ones.
#include <algorithm>
#include <array>

#include "platform/printers/encoders.h"

namespace printers {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int planes = 3;
constexpr int plainMode = 0;       // the plane bytes as they are
constexpr int repeatPairsMode = 1; // (count - 1, byte) pairs
constexpr int modes = 2;
constexpr std::size_t modeCommandBytes = 5; // ESC * b # M
constexpr int rowsPerBand = 32;             // how often the watch is asked

// The bytes of a plane row sent plain: up to its last byte with a bit set
// among `lastByteDots`, the bits of the row's last byte inside the raster
// width (the printer prints nothing past it, and pjtoppm's plain page is
// no wider).
std::size_t plainLength(std::span<const uint8_t> plane, uint8_t lastByteDots) {
    std::size_t length = plane.size();
    if (length == 0 || (plane[length - 1] & lastByteDots) != 0) return length;
    --length;
    while (length > 0 && plane[length - 1] == 0) --length;
    return length;
}

// The bytes of one plane's transfer command (ESC * b # V or W) and its data.
std::size_t transferBytes(std::size_t dataBytes) {
    std::size_t digits = 1;
    for (std::size_t rest = dataBytes; rest >= 10; rest /= 10) ++digits;
    return 4 + digits + dataBytes;
}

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
        const auto lastByteDots = static_cast<uint8_t>(0xFF00 >> ((width - 1) % 8 + 1));
        std::vector<uint8_t> dots(static_cast<std::size_t>(width));
        std::vector<uint8_t> planeBits(static_cast<std::size_t>(planes) * rowBytes);
        // The three planes of paper row y. A plane's bit is set where the
        // printer's palette index 7 - c has it, that is where the dot's
        // colour c has it clear (and past the raster width). Rows above the
        // ink are paper: every bit set.
        const auto makePlanes = [&](int y) {
            if (y < ink.top) {
                std::fill(planeBits.begin(), planeBits.end(), 0xFF);
                return;
            }
            page.paperRowPart(y, 0, width, dots.data());
            for (int plane = 0; plane < planes; ++plane)
                packPlaneBits(dots.data(), width, plane,
                              planeBits.data() + static_cast<std::size_t>(plane) * rowBytes, true);
        };
        const auto planeOf = [&](int plane) {
            return std::span(planeBits.data() + static_cast<std::size_t>(plane) * rowBytes,
                             static_cast<std::size_t>(rowBytes));
        };

        out.print("\x1b*r%dS", width);
        out.print("\x1b*r%dT", rows);
        out.print("\x1b*r%dU", planes);
        int mode = -1; // none sent yet
        std::array<std::vector<uint8_t>, planes> pairs;
        for (int y = 0; y < rows; ++y) {
            makePlanes(y);
            // The row's bytes in either mode.
            std::array<std::size_t, modes> rowCost{};
            for (int plane = 0; plane < planes; ++plane) {
                auto& code = pairs[static_cast<std::size_t>(plane)];
                code.clear();
                appendRepeatPairs(planeOf(plane), code);
                rowCost[repeatPairsMode] += transferBytes(code.size());
                rowCost[plainMode] += transferBytes(plainLength(planeOf(plane), lastByteDots));
            }
            int shorter =
                rowCost[plainMode] < rowCost[repeatPairsMode] ? plainMode : repeatPairsMode;
            // A change of mode costs its command.
            if (mode >= 0 && shorter != mode &&
                rowCost[shorter] + modeCommandBytes >= rowCost[mode])
                shorter = mode;
            if (shorter != mode) {
                mode = shorter;
                out.print("\x1b*b%dM", mode);
            }
            if (y == 0) out.print("\x1b*r0A");
            for (int plane = 0; plane < planes; ++plane) {
                const std::span<const uint8_t> data =
                    mode == plainMode
                        ? planeOf(plane).first(plainLength(planeOf(plane), lastByteDots))
                        : std::span<const uint8_t>(pairs[static_cast<std::size_t>(plane)]);
                out.print("\x1b*b%zu%c", data.size(), plane == planes - 1 ? 'W' : 'V');
                out.put(data.data(), data.size());
            }
            if (y % rowsPerBand == rowsPerBand - 1 && !out.band()) return;
        }
        out.print("\x1b*rB");
    }
    out.endJob('E');
}

} // namespace printers
