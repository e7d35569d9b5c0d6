// Lengths to dots, the defaults and rules in dots, and the fit.
#include "app/paper_layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/plot_run.h"
#include "app/setting_rules.h"
#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "tui/keyboard.h"

namespace {

// With --size, the maximum elevation a pattern gets when none is given:
// the near plane at 0.4 of the eye separation.
constexpr int patternPerElevation = 5;
// The field's rule for a pattern width of 0: the picture's width / 8.
constexpr int widthPerPattern = 8;

// A setting in dots: its length at the axis's resolution, else the dots given.
int settingDots(const std::optional<Length>& length, int16_t dots, int dotsPerInch) {
    return length ? dotsOfLength(length->micrometres, dotsPerInch) : dots;
}

struct SizedSettings {
    int pattern = 0, elevation = 0;
};
SizedSettings sizedSettings(const PlotOptions& options, const SizedGeometry& geometry,
                            int dotsPerInchX) {
    SizedSettings dots;
    const long eyes_um =
        options.eyeSeparation ? options.eyeSeparation->micrometres : defaultEyeSeparation_um;
    dots.pattern =
        options.patternLength || options.settings.patternWidth != 0
            ? settingDots(options.patternLength, options.settings.patternWidth, dotsPerInchX)
            : dotsOfLength(eyes_um / 2, dotsPerInchX);
    if (dots.pattern == 0) dots.pattern = geometry.width / widthPerPattern;
    dots.elevation =
        settingDots(options.elevationLength, options.settings.maxElevation, dotsPerInchX);
    if (dots.elevation == 0) dots.elevation = dots.pattern / patternPerElevation;
    return dots;
}

SizedGeometry geometryAt(long width_um, const PrinterPageFacts& page, int patternDots) {
    return sizedGeometry(elevationHeader.width, elevationHeader.length, width_um, page.dotsPerInchX,
                         page.dotsPerInchY, getmaxx() + 1, getmaxy() + 1, patternDots);
}

// The page turned a quarter (--landscape): its axes and printable part
// swapped, for telling whether the picture would fit that way.
struct TurnedPage {
    PrinterPageFacts facts;
    int width = 0, height = 0;
};
TurnedPage turnedPage(const PrinterPageFacts& page) {
    TurnedPage turned{page, getmaxy() + 1, getmaxx() + 1};
    turned.facts.dotsPerInchX = page.dotsPerInchY;
    turned.facts.dotsPerInchY = page.dotsPerInchX;
    turned.facts.printableLeft = page.printableTop;
    turned.facts.printableRight = page.printableBottom;
    turned.facts.printableTop = page.printableLeft;
    turned.facts.printableBottom = page.printableRight;
    return turned;
}

bool fitsTurned(long width_um, int patternDots, const PrinterPageFacts& page) {
    const TurnedPage turned = turnedPage(page);
    const SizedGeometry geometry = sizedGeometry(
        elevationHeader.width, elevationHeader.length, width_um, turned.facts.dotsPerInchX,
        turned.facts.dotsPerInchY, turned.width, turned.height, patternDots);
    return sizedPictureFits(geometry, turned.facts);
}

// The widest picture, in steps of the size's unit, that fits and is wider
// than its pattern; 0 for none.
long largestFittingWidth(const PlotOptions& options, const PrinterPageFacts& page) {
    const long step = lengthStep(options.size->unit);
    for (long width = options.size->micrometres / step * step; width > 0; width -= step) {
        SizedGeometry geometry = geometryAt(width, page, 0);
        const int pattern = sizedSettings(options, geometry, page.dotsPerInchX).pattern;
        geometry = geometryAt(width, page, pattern);
        if (geometry.width <= pattern) return 0;
        if (sizedPictureFits(geometry, page)) return width;
    }
    return 0;
}

// A length as the user gave it, its decimals kept (31.75 mm, 2.5 in).
std::string givenLength(long micrometres, LengthUnit unit) {
    const double perUnit = unit == LengthUnit::mm   ? 1000.0
                           : unit == LengthUnit::cm ? 10000.0
                                                    : static_cast<double>(micrometresPerInch);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(micrometres) / perUnit);
    std::string number = text;
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    return number + (unit == LengthUnit::mm ? " mm" : unit == LengthUnit::cm ? " cm" : " in");
}

// The pattern as the user set it: a length, dots, or the default.
std::string patternText(const PlotOptions& options) {
    const LengthUnit unit = options.size->unit;
    if (options.patternLength)
        return "the pattern, " + givenLength(options.patternLength->micrometres, unit);
    if (options.settings.patternWidth != 0)
        return "the pattern, " + std::to_string(options.settings.patternWidth) + " dots";
    const long eyes_um =
        options.eyeSeparation ? options.eyeSeparation->micrometres : defaultEyeSeparation_um;
    return "the pattern, " + givenLength(eyes_um / 2, unit) + " (half the eye separation of " +
           givenLength(eyes_um, unit) + ")";
}

} // namespace

PrinterPageRequest paperPageRequest(const PlotOptions& options) {
    PrinterPageRequest request;
    request.dotsPerInch = options.dotsPerInch.value_or(0);
    // Two colours are paper and colour 15; a texture brings colours of its own.
    request.twoColours = plotSettings.maxColors == 2 && !options.texture;
    request.trueColour = options.texture.has_value();
    return request;
}

bool layOutOnPaper(const PlotOptions& options, PaperLayout& layout) {
    PrinterPageFacts page;
    if (!getprinterpage(&page)) {
        errorMessage("a length on paper needs a printer");
        return false;
    }
    layout = PaperLayout{};
    if (!options.size) {
        // The plot as ever, its settings in this printer's dots.
        plotSettings.patternWidth = asSetting(
            settingDots(options.patternLength, options.settings.patternWidth, page.dotsPerInchX));
        plotSettings.maxElevation = asSetting(
            settingDots(options.elevationLength, options.settings.maxElevation, page.dotsPerInchX));
        return settingsAccepted();
    }

    layout.sized = true;
    layout.geometry = geometryAt(options.size->micrometres, page, 0);
    const SizedSettings dots = sizedSettings(options, layout.geometry, page.dotsPerInchX);
    layout.patternDots = dots.pattern;
    layout.elevationDots = dots.elevation;
    layout.geometry = geometryAt(options.size->micrometres, page, dots.pattern);
    if (!maxElevationWithinPattern(dots.pattern, dots.elevation)) return false;
    if (const char* refusal = plotRefusal(elevationHeader.width, elevationHeader.length,
                                          asSetting(dots.pattern), asSetting(dots.elevation))) {
        errorMessage(refusal);
        return false;
    }
    // A picture no wider than its pattern is its random strip alone, and its
    // bars stand out beyond it.
    if (layout.geometry.width <= dots.pattern) {
        const std::string line =
            patternText(options) + ", is not narrower than the picture, " +
            givenLength(options.size->micrometres, options.size->unit) +
            " wide: ask a larger --size, or a narrower --pattern-width or --eye-separation";
        errorMessage(line.c_str());
        return false;
    }
    if (plotAlgorithm == PlotAlgorithm::symmetric && layout.geometry.width > rowBufferCells) {
        // Its links are made in rows of the row buffer's size.
        const std::string line =
            "the symmetric synthesis makes rows of at most " + std::to_string(rowBufferCells) +
            " dots: " +
            lengthText(static_cast<long>(rowBufferCells) * micrometresPerInch / page.dotsPerInchX,
                       options.size->unit) +
            " wide at " + std::to_string(page.dotsPerInchX) + " dpi";
        errorMessage(line.c_str());
        return false;
    }
    if (!sizedPictureFits(layout.geometry, page)) {
        const long largest = largestFittingWidth(options, page);
        const std::string paper = std::string(" on ") + page.paperName + " paper";
        std::string line = largest > 0
                               ? "the picture fits at most " +
                                     lengthText(largest, options.size->unit) + " wide" + paper
                               : "no picture wider than " + patternText(options) + ", fits" + paper;
        if (!options.landscape && fitsTurned(options.size->micrometres, dots.pattern, page))
            line += " (with --landscape it fits)";
        errorMessage(line.c_str());
        return false;
    }
    return true;
}
