// The sized stereogram: the map resampled row by row to the dot grid, each
// row made by the row synthesis, in a row of its own size (no cut at the
// row buffer's 16,000 cells).
#include "engine/sized_stereogram.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <optional>

#include "engine/colour_source.h"
#include "engine/engine_state.h"
#include "engine/plot_texture.h"
#include "engine/resampled_map.h"
#include "engine/row_synthesis.h"
#include "engine/stereogram.h"
#include "platform/printer_pages.h"
#include "tui/keyboard.h"

namespace {

// The rows of the bars and the picture, in the block's columns. It keeps
// everything the rows need until the next sized plot: the printer may make
// them as late as closegraph.
class SizedRows final : public PictureRows {
  public:
    SizedRows(RowSource& rows, const SizedGeometry& placed, const PlotRecipe& recipe)
        : source(rows), geometry(placed), map(rows, placed.width, placed.height),
          pattern(recipe.patternWidth), colourStep(plotColourStep(recipe.maxColors)),
          cells(static_cast<std::size_t>(std::max(placed.width + pattern / 2, pattern)) + 1) {
        if (recipe.texture) {
            texture.emplace();
            prepareRecipeTexture(recipe, *texture);
        }
        freeDots.emplace(recipe.maxColors, colourStep, texture ? &*texture : nullptr);
        // Scaled as the resampled map is (its width fits the row buffer for
        // the symmetric synthesis: layOutOnPaper).
        synthesis = rowSynthesisOf(recipe, map.scaledMaxValue(), freeDots->source());
    }

    bool failed() const { return mapFailed; }

    bool makeRow(int row, int16_t* colours) override {
        // A look at the keyboard a row, as every plot makes (a quit signal
        // comes through there); Esc is left to the printer's watch.
        (void)keyWaiting();
        const int blockWidth = geometry.blockRight - geometry.blockLeft + 1;
        std::fill(colours, colours + blockWidth, int16_t{0});
        const int y = geometry.blockTop + row;
        if (y < geometry.top) {
            drawBars(colours);
            return true;
        }
        if (y == geometry.top) drawBars(colours); // the picture's first row covers it
        // The map read whole: the last row asks the source for its end.
        mapFailed = mapFailed || !map.nextRow(cells.data()) ||
                    (y == geometry.blockBottom && !source.finish());
        if (mapFailed) return false;
        makeStereogramRow(synthesis, cells.data(), static_cast<int>(cells.size()), geometry.width,
                          geometry.width, y - geometry.top);
        std::copy(cells.begin(), cells.begin() + geometry.width,
                  colours + (geometry.left - geometry.blockLeft));
        return true;
    }

    // With a texture in true colour: the picture's cells through its colour
    // table, the bars and the paper as the device shows their colours.
    bool trueColour() const override { return texture && !texture->trueColours.empty(); }
    bool makeRowRgb(int row, uint32_t* colours) override {
        const int blockWidth = geometry.blockRight - geometry.blockLeft + 1;
        indices.resize(static_cast<std::size_t>(blockWidth));
        if (!makeRow(row, indices.data())) return false;
        const bool picture = geometry.blockTop + row >= geometry.top;
        const int first = geometry.left - geometry.blockLeft;
        for (int k = 0; k < blockWidth; ++k) {
            const int16_t cell = indices[static_cast<std::size_t>(k)];
            colours[k] = picture && k >= first && k < first + geometry.width
                             ? texture->trueColourOf(cell)
                             : getrgbcolour(cell);
        }
        return true;
    }

  private:
    void drawBars(int16_t* colours) const {
        for (const int centre : {geometry.firstBarCentre, geometry.firstBarCentre + pattern})
            std::fill(colours + (centre - geometry.barHalf - geometry.blockLeft),
                      colours + (centre + geometry.barHalf + 1 - geometry.blockLeft), colourStep);
    }

    RowSource& source;
    SizedGeometry geometry;
    ResampledMap map;
    bool mapFailed = false;
    int pattern;
    int16_t colourStep;
    std::optional<PlotTexture> texture;
    std::optional<PlotColours> freeDots; // the free dots', from the texture or random
    RowSynthesis synthesis;
    std::vector<int16_t> cells;
    std::vector<int16_t> indices; // makeRowRgb's row before its colours
};

std::unique_ptr<SizedRows> sizedRows;

} // namespace

int16_t asSetting(int dots) {
    return static_cast<int16_t>(std::clamp(dots, -1, largestSetting + 1));
}

int dotsOfLength(long length_um, int dotsPerInch) {
    return static_cast<int>(
        std::llround(static_cast<double>(length_um) * dotsPerInch / micrometresPerInch));
}

SizedGeometry sizedGeometry(int mapWidth, int mapLength, long width_um, int dotsPerInchX,
                            int dotsPerInchY, int pageWidth, int pageHeight, int patternDots) {
    SizedGeometry g;
    g.width = std::max(dotsOfLength(width_um, dotsPerInchX), 1);
    const double length_um =
        static_cast<double>(width_um) * std::max(mapLength, 1) / std::max(mapWidth, 1);
    g.height = std::max(dotsOfLength(std::lround(length_um), dotsPerInchY), 1);
    g.barHalf = alignmentBarHalf(pageWidth);
    g.left = pageWidth > g.width ? (pageWidth - g.width) / 2 : 0;
    const int rowsTop = pageHeight > g.height ? (pageHeight - g.height) / 2 : 0;
    g.top = rowsTop + 2 * g.barHalf;
    g.firstBarCentre = g.left + g.width / 2 - patternDots / 2;
    g.blockLeft = std::min(g.left, g.firstBarCentre - g.barHalf);
    g.blockRight = std::max(g.left + g.width - 1, g.firstBarCentre + patternDots + g.barHalf);
    g.blockTop = rowsTop;
    g.blockBottom = g.top + g.height - 1;
    return g;
}

bool sizedPictureFits(const SizedGeometry& g, const PrinterPageFacts& page) {
    return g.blockLeft >= page.printableLeft && g.blockRight <= page.printableRight &&
           g.blockTop >= page.printableTop && g.blockBottom <= page.printableBottom;
}

bool sizedPlotFailed() {
    return sizedRows && sizedRows->failed();
}

int16_t plotSizedStereogram(RowSource& source, const SizedGeometry& geometry,
                            const PlotRecipe& recipe) {
    lastKey = 0;
    sizedRows.reset();
    if (const char* refusal =
            plotRefusal(source.header.width, source.header.length, asSetting(recipe.patternWidth),
                        asSetting(recipe.maxElevation))) {
        errorMessage(refusal);
        return 0;
    }
    sizedRows = std::make_unique<SizedRows>(source, geometry, recipe);
    drawrows(geometry.blockLeft, geometry.blockTop, geometry.blockRight - geometry.blockLeft + 1,
             geometry.blockBottom - geometry.blockTop + 1, *sizedRows);
    return 1;
}
