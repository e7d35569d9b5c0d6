// PostScript pages: a one-page document after the document structuring
// conventions, for Level 2 printers. The page size is set with
// setpagedevice; the inked rectangle of the page is one image, one sample
// (a colour index) per dot, in an /Indexed colour space (a page in true
// colour: three samples per dot in /DeviceRGB), its data inline as
// ASCII85 over RunLengthDecode. The page size is given in whole dots
// (at 720 dpi tenths of a point), so that every dot of the image falls on
// a whole device pixel of a printer of that resolution.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/printers/encoders.h"

namespace printers {
namespace {

constexpr double pointsPerInch = 72.0;
constexpr uint8_t runLengthEnd = 128; // RunLengthDecode's end of data
constexpr int paletteBytesPerLine = 32;
constexpr int rowsPerBand = 64; // how often the watch is asked

// Turns run-length code into ASCII85 text, four bytes at a time.
struct Ascii85Stream {
    std::vector<uint8_t> pending, text;
    int column = 0;
    void add(const std::vector<uint8_t>& bytes, bool last) {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        const std::size_t whole = last ? pending.size() : pending.size() / 4 * 4;
        appendAscii85(std::span(pending.data(), whole), text, column);
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(whole));
    }
};

} // namespace

void encodePostScript(const PrinterPage& page, const PrinterResolution& resolution,
                      std::span<const uint32_t> palette, PrintOutput& out,
                      const PostScriptOptions& options) {
    const int dotsPerInch = resolution.dotsPerInchAcross;
    const double pointsPerDot = pointsPerInch / dotsPerInch;
    const int across = page.paperWidth();
    const int down = page.paperHeight();
    const InkBounds ink = page.paperInk();

    out.put("%!PS-Adobe-3.0\n");
    out.put("%%Creator: Mirl Depthmaker, Version 1.0\n");
    out.put("%%Title: (Stereogram)\n");
    out.put("%%LanguageLevel: 2\n");
    if (ink.empty()) {
        out.put("%%BoundingBox: 0 0 0 0\n");
    } else {
        const double left = ink.left * pointsPerDot, right = (ink.right + 1) * pointsPerDot;
        const double bottom = (down - 1 - ink.bottom) * pointsPerDot;
        const double top = (down - ink.top) * pointsPerDot;
        out.print("%%%%BoundingBox: %d %d %d %d\n", static_cast<int>(std::floor(left)),
                  static_cast<int>(std::floor(bottom)), static_cast<int>(std::ceil(right)),
                  static_cast<int>(std::ceil(top)));
        out.print("%%%%HiResBoundingBox: %g %g %g %g\n", left, bottom, right, top);
    }
    out.put("%%DocumentData: Clean7Bit\n");
    out.put("%%Pages: 1\n");
    out.put("%%EndComments\n");
    out.put("%%BeginProlog\n%%EndProlog\n");
    out.put("%%BeginSetup\n%%BeginFeature: *PageSize\n");
    if (options.exactPlacement)
        out.print("<< /PageSize [%.4f %.4f] >> setpagedevice\n", across * pointsPerDot,
                  down * pointsPerDot);
    else
        out.print("<< /PageSize [%g %g] >> setpagedevice\n", across * pointsPerDot,
                  down * pointsPerDot);
    out.put("%%EndFeature\n%%EndSetup\n");
    out.put("%%Page: 1 1\n");
    out.put("save\n");

    if (!ink.empty()) {
        const int width = ink.right - ink.left + 1;
        const int height = ink.bottom - ink.top + 1;
        if (options.exactPlacement) {
            // From here on a unit is one dot.
            out.print("72 %d div dup scale\n", dotsPerInch);
            out.print("%d %d translate\n", ink.left, down - 1 - ink.bottom);
            out.print("%d %d scale\n", width, height);
        } else {
            out.print("%g %g translate\n", ink.left * pointsPerDot,
                      (down - 1 - ink.bottom) * pointsPerDot);
            out.print("%g %g scale\n", width * pointsPerDot, height * pointsPerDot);
        }
        const bool rgb = page.wide();
        const bool bits = options.twoColours && !rgb;
        const std::array<uint32_t, 2> inkPalette{
            palette[0], palette[static_cast<std::size_t>(options.inkColour) % palette.size()]};
        const std::span<const uint32_t> colours =
            bits ? std::span<const uint32_t>(inkPalette) : palette;
        if (rgb) {
            out.put("/DeviceRGB setcolorspace\n");
        } else {
            out.print("[/Indexed /DeviceRGB %zu\n<", colours.size() - 1);
            for (std::size_t i = 0; i < colours.size(); ++i) {
                if (i % paletteBytesPerLine == 0 && i > 0) out.put("\n ");
                out.print("%06X", static_cast<unsigned>(colours[i] & 0xFFFFFF));
            }
            out.put(">] setcolorspace\n");
        }
        out.print("<< /ImageType 1 /Width %d /Height %d /BitsPerComponent %d\n", width, height,
                  bits ? 1 : 8);
        if (rgb)
            out.print("   /Decode [0 1 0 1 0 1] /ImageMatrix [%d 0 0 -%d 0 %d]\n", width, height,
                      height);
        else
            out.print("   /Decode [0 %zu] /ImageMatrix [%d 0 0 -%d 0 %d]\n", colours.size() - 1,
                      width, height, height);
        out.put("   /DataSource currentfile /ASCII85Decode filter /RunLengthDecode filter\n");
        out.put(">> image\n");

        std::vector<uint8_t> dots(static_cast<std::size_t>(width)), code;
        std::vector<uint8_t> packed(bits ? static_cast<std::size_t>(width + 7) / 8 : 0);
        std::vector<uint32_t> words(rgb ? static_cast<std::size_t>(width) : 0);
        std::vector<uint8_t> samples(rgb ? 3 * static_cast<std::size_t>(width) : 0);
        Ascii85Stream stream;
        for (int y = ink.top; y <= ink.bottom; ++y) {
            if (rgb) {
                // A dot in true colour, else a colour index of the palette.
                page.paperRowPartWide(y, ink.left, width, words.data());
                for (std::size_t k = 0; k < words.size(); ++k) {
                    const uint32_t word = words[k];
                    const uint32_t colour = (word & PrinterPage::trueColourDot) != 0
                                                ? word
                                                : palette[(word & 0xFF) % palette.size()];
                    samples[3 * k] = static_cast<uint8_t>(colour >> 16);
                    samples[3 * k + 1] = static_cast<uint8_t>(colour >> 8);
                    samples[3 * k + 2] = static_cast<uint8_t>(colour);
                }
                appendPackBits(samples, code);
            } else if (bits) {
                page.paperRowPart(y, ink.left, width, dots.data());
                packInkBits(dots.data(), width, packed.data());
                appendPackBits(packed, code);
            } else {
                page.paperRowPart(y, ink.left, width, dots.data());
                appendPackBits(dots, code);
            }
            if (y == ink.bottom) code.push_back(runLengthEnd);
            stream.add(code, y == ink.bottom);
            code.clear();
            out.put(stream.text.data(), stream.text.size());
            stream.text.clear();
            if ((y - ink.top) % rowsPerBand == rowsPerBand - 1 && !out.band()) return;
        }
        out.put("~>\n");
    }
    out.put("restore\nshowpage\n");
    out.put("%%Trailer\n%%EOF\n");
    if (!out.band()) return;
    out.finish();
}

} // namespace printers
