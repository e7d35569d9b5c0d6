// The sized stereogram: the map resampled row by row to the dot grid, each
// row synthesised as the classic plot does, in a row of its own size (no
// cut at the row buffer's 16,000 cells).
#include "engine/sized_stereogram.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "tui/keyboard.h"

namespace {

// The largest pattern width and maximum elevation, in dots as in the fields.
constexpr int largestSetting = 8000;
// A bar is h = page width / 200 dots either side of its centre line.
constexpr int barDivisor = 200;
// Resampled elevations are fixed point: maxValue * scale, at most this.
constexpr int largestScaledValue = 32767;

// The map's rows at the dot grid, one after the other, top to bottom. Each
// dot's elevation is the bilinear blend of the four samples around its
// centre (samples clamped to 0..maxValue first, as the synthesis clamps),
// kept in fixed point: `scale` steps between two of the map's values.
class ResampledMap {
  public:
    ResampledMap(ElevationFile* file, const ElevationHeader& header, int width, int height)
        : file(file), header(header), height(height),
          scale(largestScaledValue / std::max<int>(header.maxValue, 1)),
          lower(static_cast<std::size_t>(header.width)),
          upper(static_cast<std::size_t>(header.width)), columns(static_cast<std::size_t>(width)) {
        const double step = static_cast<double>(header.width) / width;
        for (int x = 0; x < width; ++x) {
            const double u = std::clamp((x + 0.5) * step - 0.5, 0.0, header.width - 1.0);
            Column& column = columns[static_cast<std::size_t>(x)];
            column.first = static_cast<int>(u);
            column.second = std::min(column.first + 1, header.width - 1);
            column.weight = static_cast<float>(u - column.first);
        }
    }
    int scaledMaxValue() const { return std::max<int>(header.maxValue, 1) * scale; }

    // The next row's elevations into out[0..width).
    void nextRow(int16_t* out) {
        const double v =
            std::clamp((nextY + 0.5) * header.length / height - 0.5, 0.0, header.length - 1.0);
        ++nextY;
        const int first = static_cast<int>(v);
        const int second = std::min(first + 1, header.length - 1);
        while (loaded < second) readNext();
        // lower holds row loaded - 1, upper row loaded.
        const std::vector<float>& top = second == first ? upper : lower;
        const float down = static_cast<float>(v - first);
        const float scaled = static_cast<float>(scale);
        for (std::size_t x = 0; x < columns.size(); ++x) {
            const Column& c = columns[x];
            const float above = top[static_cast<std::size_t>(c.first)] +
                                c.weight * (top[static_cast<std::size_t>(c.second)] -
                                            top[static_cast<std::size_t>(c.first)]);
            const float below = upper[static_cast<std::size_t>(c.first)] +
                                c.weight * (upper[static_cast<std::size_t>(c.second)] -
                                            upper[static_cast<std::size_t>(c.first)]);
            out[x] = static_cast<int16_t>(std::lround((above + down * (below - above)) * scaled));
        }
    }

  private:
    struct Column {
        int first, second;
        float weight;
    };
    void readNext() {
        std::swap(lower, upper);
        samples.assign(static_cast<std::size_t>(header.width), 0);
        readElevationRow(file, samples.data(), header.width, header.dataSize, header.width);
        const int top = std::max<int>(header.maxValue, 1);
        for (std::size_t x = 0; x < samples.size(); ++x)
            upper[x] = static_cast<float>(std::clamp<int>(samples[x], 0, top));
        if (loaded < 0) lower = upper;
        ++loaded;
    }

    ElevationFile* file;
    ElevationHeader header;
    int height;
    int scale;
    int nextY = 0;
    int loaded = -1; // the map row in `upper`
    std::vector<float> lower, upper;
    std::vector<int16_t> samples;
    std::vector<Column> columns;
};

// The rows of the bars and the picture, in the block's columns.
class SizedRows final : public RowSource {
  public:
    SizedRows(ElevationFile* file, const SizedGeometry& geometry, int patternDots,
              int elevationDots)
        : geometry(geometry), map(file, elevationHeader, geometry.width, geometry.height),
          pattern(patternDots), elevation(elevationDots), maxColors(plotSettings.maxColors),
          colourStep(colourStepFor(plotSettings.maxColors)),
          cells(static_cast<std::size_t>(std::max(geometry.width + patternDots / 2, patternDots)) +
                1) {}

    void makeRow(int row, int16_t* colours) override {
        // A look at the keyboard a row, as every plot makes (a quit signal
        // comes through there); Esc is left to the printer's watch.
        (void)keyWaiting();
        const int blockWidth = geometry.blockRight - geometry.blockLeft + 1;
        std::fill(colours, colours + blockWidth, int16_t{0});
        const int y = geometry.blockTop + row;
        if (y < geometry.top) {
            drawBars(colours);
            return;
        }
        if (y == geometry.top) drawBars(colours); // the picture's first row covers it
        const int count = static_cast<int>(cells.size());
        map.nextRow(cells.data());
        centreDepthRowIn(cells.data(), count, geometry.width, pattern / 2);
        fillRandomStrip(cells.data(), pattern, maxColors, colourStep);
        synthesiseRowIn(cells.data(), count, geometry.width, pattern, elevation,
                        map.scaledMaxValue());
        std::copy(cells.begin(), cells.begin() + geometry.width,
                  colours + (geometry.left - geometry.blockLeft));
    }

  private:
    void drawBars(int16_t* colours) const {
        for (const int centre : {geometry.firstBarCentre, geometry.firstBarCentre + pattern})
            std::fill(colours + (centre - geometry.barHalf - geometry.blockLeft),
                      colours + (centre + geometry.barHalf + 1 - geometry.blockLeft), colourStep);
    }

    SizedGeometry geometry;
    ResampledMap map;
    int pattern, elevation;
    int16_t maxColors, colourStep;
    std::vector<int16_t> cells;
};

std::unique_ptr<SizedRows> sizedRows;

} // namespace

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
    g.barHalf = pageWidth / barDivisor;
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

int16_t plotSizedStereogram(ElevationFile* file, const SizedGeometry& geometry, int patternDots,
                            int elevationDots) {
    lastKey = 0;
    const auto field = [](int dots) { return static_cast<int16_t>(std::clamp(dots, -1, 8001)); };
    if (const char* refusal = plotRefusal(elevationHeader.width, elevationHeader.length,
                                          field(patternDots), field(elevationDots))) {
        errorMessage(refusal);
        return 0;
    }
    static_assert(largestSetting == 8000);
    sizedRows = std::make_unique<SizedRows>(file, geometry, patternDots, elevationDots);
    drawrows(geometry.blockLeft, geometry.blockTop, geometry.blockRight - geometry.blockLeft + 1,
             geometry.blockBottom - geometry.blockTop + 1, *sizedRows);
    return 1;
}
