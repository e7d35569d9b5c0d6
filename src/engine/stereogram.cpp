// The plot: the picture centred on the device below two alignment bars, each
// row read from its source, made by the row synthesis (engine/row_synthesis.h)
// in the one RowBuffer and drawn, the keyboard looked at between rows. Input
// the synthesis cannot scale at all is refused with a message; nothing is
// allocated while plotting.
#include "engine/stereogram.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/colour_source.h"
#include "engine/engine_state.h"
#include "engine/plot_texture.h"
#include "engine/row_synthesis.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

// 80 blanks: the cleared message line.
constexpr char blankLine[] =
    "                                                                                ";
static_assert(sizeof blankLine == screenColumns + 1);

void clearMessageLine() {
    putText(1, screenRows, attrNormal, blankLine);
}

const char* refusalOf(const ElevationHeader& header, int patternWidth, int maxElevation) {
    if (header.width < 1 || header.length < 1)
        return "ERROR:  elevation file has no samples to plot";
    if (header.maxValue < 1) return "ERROR:  Max Value of elevation file must be 1 or more";
    if (patternWidth < 0 || patternWidth > largestSetting || maxElevation < 0 ||
        maxElevation > largestSetting)
        return "ERROR:  pattern width and elevation must be 0 to 8000";
    return nullptr;
}

// A row of cell values through the texture's colour table, in one
// true-colour row.
void drawTrueColourRow(const PlotTexture& texture, const int16_t* row, int count, int x0, int y) {
    static std::array<uint32_t, rowBufferCells> colours;
    const int cells = std::min(count, rowBufferCells);
    for (int k = 0; k < cells; ++k)
        colours[static_cast<std::size_t>(k)] = texture.trueColourOf(row[k]);
    putpixelRowRgb(x0, y, colours.data(), cells);
}

} // namespace

int alignmentBarRows(int deviceWidth) {
    return 2 * alignmentBarHalf(deviceWidth) + 1;
}

int16_t drawAlignmentBars(int16_t width, int16_t patternWidth, int16_t colour, int16_t xOffset,
                          int16_t yOffset) {
    const int h = alignmentBarHalf(getmaxx() + 1);
    const int centre = xOffset + width / 2;
    const int half = patternWidth / 2;
    setfillstyle(SOLID_FILL, colour);
    bar(centre - half - h, yOffset, centre - half + h, yOffset + 2 * h);
    bar(centre + half - h, yOffset, centre + half + h, yOffset + 2 * h);
    return static_cast<int16_t>(2 * h);
}

PictureExtent ownSizePictureExtent(int16_t width, int16_t length) {
    const int columns = std::max<int>(width, 1);
    const int h = alignmentBarHalf(columns);
    const int rows = std::max<int>(length, 1);
    return {columns, rows + (h > 0 ? 4 * h - 1 : 0), h > 0 ? 2 * h - 1 : 0};
}

const char* plotRefusal(int16_t width, int16_t length, int16_t patternWidth, int16_t maxElevation) {
    return refusalOf({width, length, 0, elevationHeader.maxValue}, patternWidth, maxElevation);
}

void drawRow(const int16_t* row, int16_t count, int16_t x0, int16_t y) {
    const int cells = std::min<int>(count, rowBufferCells);
    putpixelRow(x0, y, row, cells);
}

int16_t plotStereogram(ElevationFile* file, int16_t width, int16_t length, int16_t dataSize,
                       int16_t patternWidth, int16_t maxElevation) {
    FileRows rows(file, {width, length, dataSize, elevationHeader.maxValue});
    PlotRecipe recipe;
    recipe.patternWidth = patternWidth;
    recipe.maxElevation = maxElevation;
    recipe.maxValue = elevationHeader.maxValue;
    recipe.maxColors = plotSettings.maxColors;
    recipe.seed = plotSettings.seed;
    return plotStereogramRows(rows, recipe);
}

int16_t plotStereogramRows(RowSource& source, const PlotRecipe& recipe) {
    const int16_t width = source.header.width;
    const int16_t length = source.header.length;
    lastKey = 0;
    const ElevationHeader scaled = {width, length, source.header.dataSize,
                                    static_cast<int16_t>(std::clamp(recipe.maxValue, 0, 32767))};
    if (const char* refusal = refusalOf(scaled, recipe.patternWidth, recipe.maxElevation)) {
        errorMessage(refusal);
        return 0;
    }

    // 1. Colour step, the texture made ready for the device, message line.
    const int16_t colourStep = plotColourStep(recipe.maxColors);
    std::optional<PlotTexture> texture;
    if (recipe.texture) {
        texture.emplace();
        prepareRecipeTexture(recipe, *texture);
    }
    const bool trueColour = texture && !texture->trueColours.empty();
    if (isPrinter) clearMessageLine();

    // 2. Geometry: the picture centred on the device, cut where it is larger.
    const int maxX = getmaxx();
    const int maxY = getmaxy();
    const int rows = std::min<int>(length, maxY + 1);
    const int cols = std::min({static_cast<int>(width), maxX + 1, rowBufferCells});
    int yOffset = maxY + 1 > rows ? (maxY + 1 - rows) / 2 : 0;
    const int xOffset = maxX + 1 > cols ? (maxX + 1 - cols) / 2 : 0;

    // 3. The bars; the picture starts on their bottom line.
    const auto patternWidth = static_cast<int16_t>(recipe.patternWidth);
    yOffset += drawAlignmentBars(width, patternWidth, texture ? texture->barColour : colourStep,
                                 static_cast<int16_t>(xOffset), static_cast<int16_t>(yOffset));

    // 4. Row by row; the keyboard is looked at once before each.
    PlotColours colours(recipe.maxColors, colourStep, texture ? &*texture : nullptr);
    const RowSynthesis synthesis = rowSynthesisOf(recipe, scaled.maxValue, colours.source());
    const int samples = std::min<int>(width, samplesToRead(synthesis, rowBufferCells));
    bool readable = true;
    for (int i = 0; readable && lastKey != keyEsc && i < rows; ++i) {
        if (keyWaiting() != 0) lastKey = readKey();
        if (isPrinter) {
            printAt(1, screenRows, attrBright, "Scanning line %d, <ESC> to abort...    ", i);
            presentScreen();
        }
        readable = source.readRow(RowBuffer, samplesToRead(synthesis, rowBufferCells));
        makeStereogramRow(synthesis, RowBuffer, rowBufferCells, samples, cols, i);
        if (trueColour)
            drawTrueColourRow(*texture, RowBuffer, cols, xOffset, yOffset + i);
        else
            drawRow(RowBuffer, static_cast<int16_t>(cols), static_cast<int16_t>(xOffset),
                    static_cast<int16_t>(yOffset + i));
    }

    // 5. The message line again.
    if (isPrinter) clearMessageLine();
    return 1;
}
