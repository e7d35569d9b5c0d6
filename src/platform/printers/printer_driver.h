// The five printer drivers of the graphics library: EP9PIN, EP24PIN, HPLJ2,
// HPPJ and PSBGI. initgraph opens one in a mode word:
//
//   bits 0-3  the printer's mode (its resolution, table in printer_driver.cpp)
//   0x10      landscape: the picture turned a quarter on the paper
//   0x40      print: the page goes to the printer port when the driver is
//             closed. Without it the page is only drawn in memory and
//             dropped at close, and no port is opened (the plot run always
//             sets it).
//
// Other bits, or a mode the printer does not have, fail with grInvalidMode;
// a printer port that cannot be opened with grIOerror. Opening a printer
// removes a "bgican.$$$" left from an earlier job.
//
// The page has the resolution of the mode on the paper in force (paper.h);
// colour 0 is the paper. At close the page is encoded in the printer's
// language and sent to LPT1 (printer_port.h), watched between bands for
// Esc and for "bgican.$$$": either abandons the page and nothing more is
// sent. closegraph then reports grIOerror when the port failed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/graphics_driver.h"
#include "platform/printer_pages.h"
#include "platform/printers/encoders.h"
#include "platform/printers/printer_page.h"
#include "platform/printers/printer_port.h"

namespace printers {

enum class PrinterLanguage { epson9, escP2, laserJet, paintJet, postScript };

// What makes one driver: its name, language, resolutions and colours.
struct PrinterFamily {
    const char* name;
    PrinterLanguage language;
    std::span<const PrinterResolution> resolutions;
    int colours;
};

// How a job ended.
enum class JobOutcome { none, printed, cancelled, failed };

class PrinterDriver final : public GraphicsDriver {
  public:
    explicit PrinterDriver(const PrinterFamily& printerFamily) : family(printerFamily) {}

    const char* name() const override { return family.name; }
    int open(int modeWord) override;
    FrameBuffer& frame() override { return size; }
    void putPixel(int x, int y, uint8_t colour) override { page.set(x, y, colour); }
    void putRow(int x, int y, const uint8_t* colours, int count) override {
        page.setRow(x, y, colours, count);
    }
    int close() override;
    void requestPage(const PrinterPageRequest& request) override { requested = request; }
    bool pageFacts(PrinterPageFacts& facts) const override;
    bool takeRowsLater(int x, int y, int width, int height, DeviceRows rows) override;
    // The inks on white paper and the resolution of the picture
    // (printer_colours.cpp); PostScript pages take a palette of 256
    // colours, the others have fixed inks.
    uint32_t rgbOf(uint8_t colour) const override;
    bool hasRgbPalette() const override;
    void setRgb(uint8_t colour, uint32_t rgb) override;
    void dotsPerInch(int& across, int& down) const override;
    // A PostScript page asked for in true colour takes true-colour rows.
    bool takesTrueColour() const override { return page.wide(); }
    void putRowRgb(int x, int y, const uint32_t* colours, int count) override;

    // The page drawn so far (tests and benchmarks read it).
    const PrinterPage& drawnPage() const { return page; }
    const PrinterResolution& resolution() const { return current; }
    const PaperSize& paper() const { return paperInForce; }
    // The last job: how it ended and how many bytes reached the port.
    JobOutcome lastOutcome() const { return outcome; }
    std::uint64_t lastBytesSent() const { return bytesSent; }

    // Encodes the page as it is into `out` (what close sends to the port).
    void encode(PrintOutput& out) const;

  private:
    const PrinterFamily& family;
    // Only the page's size and colour count: the dots live in `page`.
    FrameBuffer size;
    PrinterPage page;
    // putRowRgb's row as the page keeps it, kept from row to row.
    std::vector<uint32_t> rgbRow;
    PrinterResolution current{};
    // The colours of a PostScript page: postScriptPalette() from each open.
    std::array<uint32_t, 256> inks{};
    bool turned = false; // the open page is landscape
    PaperSize paperInForce{};
    std::string paperName;
    // What the next open is asked for, and what the open page was asked
    // for (all zero: the page as its mode makes it).
    PrinterPageRequest requested, pageRequest;
    PrinterPort port;
    bool printing = false;
    JobOutcome outcome = JobOutcome::none;
    std::uint64_t bytesSent = 0;
};

// The columns of ink the last page sent lost on its left and right, outside
// the part of the sheet its printer prints (0, 0 when none): every printer
// prints from a quarter inch in from the edges, the LaserJet its logical
// page.
LostColumns lastLostColumns();

// The five drivers, EP9PIN, EP24PIN, HPLJ2, HPPJ and PSBGI. Whoever builds
// the platform (the start-up unit, a test's fixture) makes them known to the
// graphics library as driver files (provideDriverFile), before
// installuserdriver names them.
std::span<PrinterDriver> printerDrivers();
// The driver of that name ("EP9PIN", ...; case ignored), or nullptr.
PrinterDriver* printerDriverNamed(const char* name);
// The colours of PostScript pages: the VGA default palette with colour 0
// the paper (white) and colour 15, white on a screen, full ink (black).
std::span<const uint32_t> postScriptPalette();

} // namespace printers
