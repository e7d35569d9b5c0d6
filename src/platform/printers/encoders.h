// The five printer languages. Each encoder turns a page into the printer's
// bytes, band by band, asking the output between bands whether to go on;
// it stops at once when the output says no.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/printers/paper.h"
#include "platform/printers/print_output.h"
#include "platform/printers/printer_modes.h"
#include "platform/printers/printer_page.h"

namespace printers {

// Epson 9-pin ESC/P bit images (ESC *), 72, 144 or 216 dots per inch down.
void encodeEpson9(const PrinterPage& page, const PrinterResolution& resolution, PrintOutput& out);
// Epson ESC/P2 raster graphics (ESC .), run-length compressed.
void encodeEscP2(const PrinterPage& page, const PrinterResolution& resolution, PrintOutput& out);
// HP LaserJet PCL raster, each row PackBits or delta row, whichever is
// shorter; blank rows skipped.
void encodeLaserJet(const PrinterPage& page, const PrinterResolution& resolution,
                    const PaperSize& paper, PrintOutput& out);
// The columns of ink the last LaserJet page lost on either side, outside
// the logical page the printer can print on (0, 0 when none).
struct LostColumns {
    int left = 0;
    int right = 0;
};
LostColumns lastLaserJetLostColumns();
// HP PaintJet colour raster: three planes a row, each row plain or in
// run-length pairs, whichever is shorter.
void encodePaintJet(const PrinterPage& page, const PrinterResolution& resolution, PrintOutput& out);
// How a PostScript page is written beyond its resolution.
struct PostScriptOptions {
    // The image placed in whole dots of the page's resolution (the
    // coordinates scaled to dots), at any resolution; without it the
    // placement is in points, exact at 720 dpi.
    bool exactPlacement = false;
    // The page holds only paper and inkColour (any other colour counts as
    // that ink): the image is 1 bit a dot.
    bool twoColours = false;
    int inkColour = 0;
};
// A one-page DSC PostScript Level 2 document: the inked part of the page as
// one image in an /Indexed colour space of `palette` (0xRRGGBB per colour).
void encodePostScript(const PrinterPage& page, const PrinterResolution& resolution,
                      std::span<const uint32_t> palette, PrintOutput& out,
                      const PostScriptOptions& options = {});

// ---- Compression shared by the languages ------------------------------------

// Run-length code of PostScript's RunLengthDecode, TIFF PackBits (PCL
// compression 2) and ESC/P2 compression 1: a byte 0-127 takes that many
// plus one literal bytes, 129-255 repeats the next byte 257 minus that many
// times. Appends the code of `data` to `code`.
void appendPackBits(std::span<const uint8_t> data, std::vector<uint8_t>& code);
// PCL compression 1 and PaintJet compression 1: (count - 1, byte) pairs.
void appendRepeatPairs(std::span<const uint8_t> data, std::vector<uint8_t>& code);
// PCL compression 3: `row` as changes against `seed` (same length).
void appendDeltaRow(std::span<const uint8_t> row, std::span<const uint8_t> seed,
                    std::vector<uint8_t>& code);
// PostScript ASCII85 of `data` (without the "~>" end), lines of at most 75
// characters; `column` carries the line position from call to call.
void appendAscii85(std::span<const uint8_t> data, std::vector<uint8_t>& text, int& column);

// Packs dots of ink (non-zero) of `dots` into bits, most significant first;
// the bits of the last byte past `count` are 0.
void packInkBits(const uint8_t* dots, int count, uint8_t* bits);
// Packs bit `plane` (0-7) of each dot the same way; `complement` gives every
// bit the other way round (those past `count` then 1).
void packPlaneBits(const uint8_t* dots, int count, int plane, uint8_t* bits,
                   bool complement = false);

} // namespace printers
