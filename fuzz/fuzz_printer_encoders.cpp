// Arbitrary bytes as a small printer page and how its output fares:
//   byte 0    the language (0-4); bit 3, landscape; bit 4, the dots as
//             rows made on demand (streamed) instead of set; bit 5,
//             PostScript placed in dots and two colours at 1 bit a dot;
//             bit 6, the streamed row halfway down cannot be made
//   byte 1    the resolution among the printer's own
//   bytes 2-3 the picture's width and height in dots, 1-128 each
//   byte 4    the band after which the watch abandons the page (0: never)
//   byte 5    the 4 KiB piece after which the destination fails (0: never)
//   the rest  the dots, a colour each, row by row (repeated to fill).
// Every encoder must stay inside its buffers, deliver nothing once the page
// is abandoned or the destination failed, and end in the state that says so.
#include <cstdint>
#include <cstdlib>

#include "platform/printers/encoders.h"
#include "platform/printers/printer_driver.h"

namespace {

using namespace printers;

constexpr PrinterResolution resolutions[5][4] = {
    {{0, 60, 72}, {1, 120, 144}, {2, 240, 216}, {0, 60, 72}},
    {{0, 180, 180}, {1, 360, 360}, {2, 360, 180}, {0, 180, 180}},
    {{0, 75, 75}, {1, 100, 100}, {2, 150, 150}, {3, 300, 300}},
    {{0, 90, 90}, {2, 180, 180}, {0, 90, 90}, {2, 180, 180}},
    {{0, 720, 720}, {0, 720, 720}, {0, 720, 720}, {0, 720, 720}},
};
constexpr int colourMasks[5] = {1, 1, 1, 7, 255};
constexpr std::size_t settingsBytes = 6;

PrinterPage page;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < settingsBytes) return 0;
    const int language = data[0] % 5;
    const bool landscape = (data[0] & 8) != 0;
    const PrinterResolution& resolution = resolutions[language][data[1] % 4];
    const int width = data[2] % 128 + 1, height = data[3] % 128 + 1;
    const int stopBand = data[4];
    const std::size_t failAfter = std::size_t{data[5]} * 4096;

    page.reset(width, height, landscape);
    const uint8_t* dots = data + settingsBytes;
    const std::size_t dotCount = size - settingsBytes;
    const auto dotAt = [&](int x, int y) {
        return static_cast<uint8_t>(dots[(std::size_t(y) * width + x) % dotCount] &
                                    colourMasks[language]);
    };
    if (dotCount > 0 && (data[0] & 16) != 0) {
        page.streamRows(
            0, 0, width, height,
            [&](int row, uint8_t* out) {
                if ((data[0] & 64) != 0 && row == height / 2) return false;
                for (int x = 0; x < width; ++x) out[x] = dotAt(x, row);
                return true;
            },
            colourMasks[language] == 1 ? 1 : 0);
    } else if (dotCount > 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) page.set(x, y, dotAt(x, y));
    }
    const bool twoColours = (data[0] & 32) != 0;

    std::size_t delivered = 0;
    bool refused = false;
    int bands = 0;
    PrintOutput out(
        [&](const uint8_t* bytes, std::size_t count) {
            if (refused) std::abort(); // nothing more after a failure
            if (failAfter != 0 && delivered + count > failAfter) {
                refused = true;
                return false;
            }
            (void)bytes;
            delivered += count;
            return true;
        },
        [&] { return stopBand != 0 && ++bands >= stopBand; });
    switch (language) {
    case 0:
        encodeEpson9(page, resolution, out);
        break;
    case 1:
        encodeEscP2(page, resolution, out);
        break;
    case 2:
        encodeLaserJet(page, resolution, letterPaper, out);
        break;
    case 3:
        encodePaintJet(page, resolution, out);
        break;
    default:
        encodePostScript(page, resolution, postScriptPalette(), out,
                         {.exactPlacement = twoColours, .twoColours = twoColours, .inkColour = 15});
        break;
    }
    out.finish();
    if (refused != (out.status() == PrintOutput::State::failed)) std::abort();
    if (out.bytesSent() != delivered) std::abort();
    page.release();
    return 0;
}
