// Epson 24-pin pages as ESC/P2 raster graphics (ESC .), which the 24-pin
// printers since the LQ-570 and every ESC/P2 printer take: bands of up to
// 24 rows, each row compressed with the ESC/P2 run-length code. The unit of
// vertical movement is set to one row (ESC ( U), and each band is placed
// with an absolute move (ESC ( V): rows above the first ink and below the
// last are never sent. Bands are 24 rows high, or 8 and then 1 where fewer
// than 24 rows are left above the page end: ESC . takes no other heights. Every band has the same
// width, up to the last column of ink on the page.
#include <algorithm>

#include "platform/printers/encoders.h"

namespace printers {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr int unitsPerInch = 3600; // ESC/P2 raster and movement units
constexpr int rowsPerBand = 24;    // what a 24-pin head covers in one pass
constexpr int shortBandRows = 8;   // the other band heights ESC . takes: 8 and 1
constexpr uint8_t runLengthCompression = 1;

void command(PrintOutput& out, char group, std::initializer_list<uint8_t> parameters) {
    out.put(ESC);
    out.put('(');
    out.put(static_cast<uint8_t>(group));
    out.putWordLE(static_cast<unsigned>(parameters.size()));
    for (uint8_t parameter : parameters) out.put(parameter);
}

} // namespace

void encodeEscP2(const PrinterPage& page, const PrinterResolution& resolution, PrintOutput& out) {
    const int down = page.paperHeight();
    const InkBounds ink = page.paperInk();
    const uint8_t unitsDown = static_cast<uint8_t>(unitsPerInch / resolution.dotsPerInchDown);
    const uint8_t unitsAcross = static_cast<uint8_t>(unitsPerInch / resolution.dotsPerInchAcross);

    out.put(ESC);
    out.put('@');
    command(out, 'G', {1});         // graphics mode
    command(out, 'U', {unitsDown}); // one row is the unit of movement
    command(out, 'C', {static_cast<uint8_t>(down & 0xFF), static_cast<uint8_t>(down >> 8)});

    if (!ink.empty()) {
        const int width = ink.right + 1;
        const int rowBytes = (width + 7) / 8;
        std::vector<uint8_t> dots(width), bits(rowBytes), code;
        for (int bandTop = ink.top, rows = 0; bandTop <= ink.bottom; bandTop += rows) {
            // Near the page end, where 24 rows no longer fit, the rest goes
            // in bands of 8 and then of 1.
            const int left = down - bandTop;
            rows = left >= rowsPerBand ? rowsPerBand : left >= shortBandRows ? shortBandRows : 1;
            code.clear();
            for (int r = 0; r < rows; ++r) {
                page.paperRowPart(bandTop + r, 0, width, dots.data());
                packInkBits(dots.data(), width, bits.data());
                appendPackBits(bits, code);
            }
            command(out, 'V',
                    {static_cast<uint8_t>(bandTop & 0xFF), static_cast<uint8_t>(bandTop >> 8)});
            out.put(ESC);
            out.put('.');
            out.put(runLengthCompression);
            out.put(unitsDown);
            out.put(unitsAcross);
            out.put(static_cast<uint8_t>(rows));
            out.putWordLE(static_cast<unsigned>(width));
            out.put(code.data(), code.size());
            out.put('\r');
            if (!out.band()) return;
        }
    }
    out.endJob('@');
}

} // namespace printers
