// How the printers' pictures look on paper: the one ink of the black and
// white printers, the PaintJet's three inks and their mixtures, the
// palette of PostScript pages, which setrgbpalette changes, and the
// picture's dots per inch.
#include "platform/printers/printer_driver.h"

#include "platform/printers/paper_colours.h"

namespace printers {
namespace {

// PaintJet colour c: bit 0 cyan ink (takes the red), bit 1 magenta (the
// green), bit 2 yellow (the blue).
uint32_t paintJetColour(uint8_t colour) {
    uint32_t rgb = 0;
    for (int ink = 0; ink < 3; ++ink)
        if ((colour >> ink & 1) == 0) rgb |= uint32_t{0xFF} << (16 - 8 * ink);
    return rgb;
}

} // namespace

uint32_t PrinterDriver::rgbOf(uint8_t colour) const {
    switch (family.language) {
    case PrinterLanguage::paintJet:
        return paintJetColour(colour);
    case PrinterLanguage::postScript:
        return inks[colour];
    default:
        return colour == 0 ? paperWhite : fullInk;
    }
}

bool PrinterDriver::hasRgbPalette() const {
    return family.language == PrinterLanguage::postScript;
}

void PrinterDriver::setRgb(uint8_t colour, uint32_t rgb) {
    if (hasRgbPalette()) inks[colour] = rgb;
}

void PrinterDriver::dotsPerInch(int& across, int& down) const {
    // A landscape picture lies turned a quarter: its rows go across the paper.
    across = turned ? current.dotsPerInchDown : current.dotsPerInchAcross;
    down = turned ? current.dotsPerInchAcross : current.dotsPerInchDown;
}

} // namespace printers
