// Lengths to dots, the defaults and rules in dots, and the fit.
#include "app/paper_layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/plot_run.h"
#include "app/setting_rules.h"
#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "platform/printer_pages.h"
#include "tui/keyboard.h"

namespace {

// With --size, the maximum elevation a pattern gets when none is given:
// the near plane at 0.4 of the eye separation.
constexpr int patternPerElevation = 5;
// The field's rule for a pattern width of 0: the picture's width / 8.
constexpr int widthPerPattern = 8;

// A setting in dots: its length at the axis's resolution, else the dots given.
int settingDots(const std::optional<Length>& length, int dots, int dotsPerInch) {
    return length ? dotsOfLength(length->micrometres, dotsPerInch) : dots;
}

struct SizedSettings {
    int pattern = 0, elevation = 0;
};
SizedSettings sizedSettings(const PlotRecipe& recipe, const SizedGeometry& geometry,
                            int dotsPerInchX) {
    const PaperGeometry& paper = *recipe.paper;
    SizedSettings dots;
    const long eyes_um =
        paper.eyeSeparation ? paper.eyeSeparation->micrometres : defaultEyeSeparation_um;
    dots.pattern = paper.patternLength || recipe.patternWidth != 0
                       ? settingDots(paper.patternLength, recipe.patternWidth, dotsPerInchX)
                       : dotsOfLength(eyes_um / 2, dotsPerInchX);
    if (dots.pattern == 0) dots.pattern = geometry.width / widthPerPattern;
    dots.elevation = settingDots(paper.elevationLength, recipe.maxElevation, dotsPerInchX);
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
long largestFittingWidth(const PlotRecipe& recipe, const PrinterPageFacts& page) {
    const Length& size = *recipe.paper->size;
    const long step = lengthStep(size.unit);
    for (long width = size.micrometres / step * step; width > 0; width -= step) {
        SizedGeometry geometry = geometryAt(width, page, 0);
        const int pattern = sizedSettings(recipe, geometry, page.dotsPerInchX).pattern;
        geometry = geometryAt(width, page, pattern);
        if (geometry.width <= pattern) return 0;
        if (sizedPictureFits(geometry, page)) return width;
    }
    return 0;
}

// The option whose length comes to no dot at the printer's resolution (the
// eye separation: no dot of the pattern it gives), else nullptr; such a
// length would fall back on a default, or make a picture of nothing.
const char* lengthOfNoDot(const PaperGeometry& paper, int dotsPerInchX) {
    const auto noDot = [dotsPerInchX](const std::optional<Length>& length, long share = 1) {
        return length && dotsOfLength(length->micrometres / share, dotsPerInchX) < 1;
    };
    if (noDot(paper.size)) return "--size";
    if (noDot(paper.patternLength)) return "--pattern-width";
    if (noDot(paper.elevationLength)) return "--max-elevation";
    if (noDot(paper.eyeSeparation, 2)) return "--eye-separation";
    return nullptr;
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
std::string patternText(const PlotRecipe& recipe) {
    const PaperGeometry& paper = *recipe.paper;
    const LengthUnit unit = paper.size->unit;
    if (paper.patternLength)
        return "the pattern, " + givenLength(paper.patternLength->micrometres, unit);
    if (recipe.patternWidth != 0)
        return "the pattern, " + std::to_string(recipe.patternWidth) + " dots";
    const long eyes_um =
        paper.eyeSeparation ? paper.eyeSeparation->micrometres : defaultEyeSeparation_um;
    return "the pattern, " + givenLength(eyes_um / 2, unit) + " (half the eye separation of " +
           givenLength(eyes_um, unit) + ")";
}

} // namespace

PrinterPageRequest paperPageRequest(const PlotRecipe& recipe) {
    PrinterPageRequest request;
    request.dotsPerInch = recipe.paper ? recipe.paper->dotsPerInch.value_or(0) : 0;
    // Two colours are paper and colour 15; a texture brings colours of its own.
    request.twoColours = recipe.maxColors == 2 && !recipe.texture;
    request.trueColour = recipe.texture != nullptr;
    return request;
}

bool layOutOnPaper(const PlotRecipe& recipe, PaperLayout& layout) {
    const PaperGeometry& paper = *recipe.paper;
    PrinterPageFacts page;
    if (!getprinterpage(&page)) {
        errorMessage("a length on paper needs a printer");
        return false;
    }
    if (const char* option = lengthOfNoDot(paper, page.dotsPerInchX)) {
        const std::string line = std::string(option) + " comes to less than one dot at " +
                                 std::to_string(page.dotsPerInchX) + " dpi";
        errorMessage(line.c_str());
        return false;
    }
    layout = PaperLayout{};
    if (!paper.size) {
        // The plot as ever, its settings in this printer's dots.
        plotSettings.patternWidth =
            asSetting(settingDots(paper.patternLength, recipe.patternWidth, page.dotsPerInchX));
        plotSettings.maxElevation =
            asSetting(settingDots(paper.elevationLength, recipe.maxElevation, page.dotsPerInchX));
        return settingsAccepted();
    }

    layout.sized = true;
    layout.geometry = geometryAt(paper.size->micrometres, page, 0);
    const SizedSettings dots = sizedSettings(recipe, layout.geometry, page.dotsPerInchX);
    layout.patternDots = dots.pattern;
    layout.elevationDots = dots.elevation;
    layout.geometry = geometryAt(paper.size->micrometres, page, dots.pattern);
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
            patternText(recipe) + ", is not narrower than the picture, " +
            givenLength(paper.size->micrometres, paper.size->unit) +
            " wide: ask a larger --size, or a narrower --pattern-width or --eye-separation";
        errorMessage(line.c_str());
        return false;
    }
    if (recipe.algorithm == PlotAlgorithm::symmetric && layout.geometry.width > rowBufferCells) {
        // Its links are made in rows of the row buffer's size.
        const std::string line =
            "the symmetric synthesis makes rows of at most " + std::to_string(rowBufferCells) +
            " dots: " +
            lengthText(static_cast<long>(rowBufferCells) * micrometresPerInch / page.dotsPerInchX,
                       paper.size->unit) +
            " wide at " + std::to_string(page.dotsPerInchX) + " dpi";
        errorMessage(line.c_str());
        return false;
    }
    if (!sizedPictureFits(layout.geometry, page)) {
        const long largest = largestFittingWidth(recipe, page);
        const std::string onPaper = std::string(" on ") + page.paperName + " paper";
        std::string line =
            largest > 0 ? "the picture fits at most " + lengthText(largest, paper.size->unit) +
                              " wide" + onPaper
                        : "no picture wider than " + patternText(recipe) + ", fits" + onPaper;
        if (!recipe.landscape && fitsTurned(paper.size->micrometres, dots.pattern, page))
            line += " (with --landscape it fits)";
        errorMessage(line.c_str());
        return false;
    }
    return true;
}
