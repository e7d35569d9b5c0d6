// The printer drivers: their mode tables, opening a page, and sending it.
#include "platform/printers/printer_driver.h"

#include <algorithm>
#include <array>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/graphics/palettes.h"
#include "platform/printer_pages.h"
#include "platform/printers/paper.h"
#include "platform/printers/paper_colours.h"

namespace printers {
namespace {

constexpr int modeMask = 0x0F;
constexpr int allowedModeBits = modeMask | landscapeModeFlag | printerModeFlag;

constexpr int monoColours = 2;
constexpr int paintJetColours = 8; // three planes
constexpr int postScriptColours = 256;

// The drivers in the order of their modes (printer_modes.h).
constexpr PrinterFamily driverFamily(int index, PrinterLanguage language, int colours) {
    return {printerModeTable[index].driverName, language, printerModeTable[index].resolutions(),
            colours};
}
constexpr std::array<PrinterFamily, 5> families{{
    driverFamily(0, PrinterLanguage::epson9, monoColours),
    driverFamily(1, PrinterLanguage::escP2, monoColours),
    driverFamily(2, PrinterLanguage::laserJet, monoColours),
    driverFamily(3, PrinterLanguage::paintJet, paintJetColours),
    driverFamily(4, PrinterLanguage::postScript, postScriptColours),
}};
static_assert(families.size() == printerModeTable.size());

std::array<PrinterDriver, 5> drivers{PrinterDriver(families[0]), PrinterDriver(families[1]),
                                     PrinterDriver(families[2]), PrinterDriver(families[3]),
                                     PrinterDriver(families[4])};

// The colour the plot draws its two-colour pictures and bars with besides 0:
// white on a screen, so on paper it must be the ink.
constexpr int brightWhiteIndex = 15;

// The PostScript page's resolutions a plot may ask for.
constexpr int fewestPostScriptDots = 72;
constexpr int mostPostScriptDots = 2400;
// Every printer prints from a quarter inch in from the sheet's edges (a
// LaserJet's logical page begins about that far in, the others' margins
// are less).
constexpr int printableMarginDivisor = 4; // an inch / 4

// The columns of ink the last page sent lost on either side.
LostColumns lostColumns;

// The page clipped to the paper columns its printer prints: a quarter inch
// in from either edge of the sheet. The columns of ink beyond are counted
// and read as paper. (The LaserJet's encoder clips to its logical page.)
LostColumns clipToPrintable(PrinterPage& page, int dotsPerInchAcross) {
    const int margin = (dotsPerInchAcross + printableMarginDivisor - 1) / printableMarginDivisor;
    const int end = page.paperWidth() - margin;
    const InkBounds ink = page.paperInk();
    page.clipPaperColumns(margin, end);
    if (ink.empty()) return {};
    return {std::max(0, std::min(margin, ink.right + 1) - ink.left),
            std::max(0, ink.right + 1 - std::max(end, ink.left))};
}

} // namespace

LostColumns lastLostColumns() {
    return lostColumns;
}

std::span<const uint32_t> postScriptPalette() {
    static const Palette palette = [] {
        // The VGA colours with black and white trading places: 0 is the
        // paper, 15 (white on a screen) full ink.
        Palette colours = vgaDefaultPalette();
        colours[0] = paperWhite;
        colours[brightWhiteIndex] = fullInk;
        return colours;
    }();
    return palette;
}

int PrinterDriver::open(int modeWord) {
    port.abandon();
    page.release();
    if (modeWord < 0 || (modeWord & ~allowedModeBits) != 0) return grInvalidMode;
    const PrinterResolution* found = nullptr;
    for (const PrinterResolution& resolution : family.resolutions)
        if (resolution.mode == (modeWord & modeMask)) found = &resolution;
    if (!found) return grInvalidMode;

    current = *found;
    const PrinterPageRequest request = requested;
    requested = {};
    if (family.language == PrinterLanguage::postScript && request.dotsPerInch != 0) {
        if (request.dotsPerInch < fewestPostScriptDots || request.dotsPerInch > mostPostScriptDots)
            return grInvalidMode;
        current.dotsPerInchAcross = static_cast<int16_t>(request.dotsPerInch);
        current.dotsPerInchDown = static_cast<int16_t>(request.dotsPerInch);
    }
    pageRequest = request;
    std::copy(postScriptPalette().begin(), postScriptPalette().end(), inks.begin());
    PaperInForce paper = currentPaper();
    paperInForce = paper.size;
    paperName = std::move(paper.name);
    printing = (modeWord & printerModeFlag) != 0;
    removeStaleCancelFile();
    if (printing && !port.open()) {
        printing = false;
        return grIOerror;
    }
    const int across = dotsAcross(paperInForce.width_um, current.dotsPerInchAcross);
    const int down = dotsAcross(paperInForce.height_um, current.dotsPerInchDown);
    const bool landscape = (modeWord & landscapeModeFlag) != 0;
    turned = landscape;
    const int width = landscape ? down : across;
    const int height = landscape ? across : down;
    page.reset(width, height, landscape,
               family.language == PrinterLanguage::postScript && request.trueColour);
    size.width = width;
    size.height = height;
    size.colours = family.colours;
    size.pixels.clear();
    return grOk;
}

void PrinterDriver::encode(PrintOutput& out) const {
    switch (family.language) {
    case PrinterLanguage::epson9:
        encodeEpson9(page, current, out);
        break;
    case PrinterLanguage::escP2:
        encodeEscP2(page, current, out);
        break;
    case PrinterLanguage::laserJet:
        encodeLaserJet(page, current, paperInForce, out);
        break;
    case PrinterLanguage::paintJet:
        encodePaintJet(page, current, out);
        break;
    case PrinterLanguage::postScript:
        encodePostScript(page, current, inks, out,
                         {.exactPlacement = pageRequest.dotsPerInch != 0 || pageRequest.twoColours,
                          .twoColours = pageRequest.twoColours,
                          .inkColour = brightWhiteIndex});
        break;
    }
}

int PrinterDriver::close() {
    int result = grOk;
    lostColumns = {};
    if (printing) {
        if (pageRequest.clipToPrintable && family.language != PrinterLanguage::laserJet)
            lostColumns = clipToPrintable(page, current.dotsPerInchAcross);
        if (printingCancelled()) {
            port.abandon();
            outcome = JobOutcome::cancelled;
            bytesSent = 0;
        } else {
            PrintOutput out([this](const uint8_t* bytes,
                                   std::size_t count) { return port.write(bytes, count); },
                            // Streamed rows that could not be made abandon the page too.
                            [this] { return page.streamFailed() || printingCancelled(); });
            encode(out);
            if (family.language == PrinterLanguage::laserJet)
                lostColumns = lastLaserJetLostColumns();
            bytesSent = out.bytesSent();
            switch (out.status()) {
            case PrintOutput::State::sending:
                outcome = port.commit()      ? JobOutcome::printed
                          : port.cancelled() ? JobOutcome::cancelled
                                             : JobOutcome::failed;
                break;
            case PrintOutput::State::cancelled:
                port.abandon();
                outcome = JobOutcome::cancelled;
                break;
            case PrintOutput::State::failed:
                // Esc or the cancel file while the port took nothing.
                outcome = port.cancelled() ? JobOutcome::cancelled : JobOutcome::failed;
                port.abandon();
                break;
            }
            if (outcome == JobOutcome::failed) result = grIOerror;
        }
    }
    printing = false;
    page.release();
    rgbRow.clear();
    rgbRow.shrink_to_fit();
    return result;
}

// drawrows hands true-colour rows over marked as the page keeps them.
static_assert(PrinterPage::trueColourDot == trueColourSet);

void PrinterDriver::putRowRgb(int x, int y, const uint32_t* colours, int count) {
    rgbRow.assign(colours, colours + count);
    for (uint32_t& dot : rgbRow) dot = PrinterPage::trueColourDot | (dot & 0xFFFFFF);
    page.setRowWide(x, y, rgbRow.data(), count);
}

bool PrinterDriver::pageFacts(PrinterPageFacts& facts) const {
    if (page.width() <= 0) return false;
    dotsPerInch(facts.dotsPerInchX, facts.dotsPerInchY);
    facts.paperName = paperName.c_str();
    const int marginX = (facts.dotsPerInchX + printableMarginDivisor - 1) / printableMarginDivisor;
    const int marginY = (facts.dotsPerInchY + printableMarginDivisor - 1) / printableMarginDivisor;
    facts.printableLeft = marginX;
    facts.printableTop = marginY;
    facts.printableRight = page.width() - 1 - marginX;
    facts.printableBottom = page.height() - 1 - marginY;
    return true;
}

bool PrinterDriver::takeRowsLater(int x, int y, int width, int height, DeviceRows rows) {
    // A page drawn only in memory is drawn as ever.
    if (!printing) return false;
    // A turned page keeps the picture whole, a bit a dot where it has two colours.
    // (The plot's second colour, 15, is the ink of every printer.)
    const bool twoColours = family.colours == monoColours || pageRequest.twoColours;
    const auto bitInk = static_cast<uint8_t>(twoColours ? brightWhiteIndex % family.colours : 0);
    page.streamRows(x, y, width, height, std::move(rows), bitInk);
    return true;
}

std::span<PrinterDriver> printerDrivers() {
    return drivers;
}

PrinterDriver* printerDriverNamed(const char* name) {
    for (PrinterDriver& driver : drivers)
        if (strcasecmp(driver.name(), name) == 0) return &driver;
    return nullptr;
}

} // namespace printers
