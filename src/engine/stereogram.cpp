// The stereogram synthesis. A row is built in place in RowBuffer: the file
// row is read in, rotated right by half a pattern, the first pattern width is
// overwritten with random colours, and every later cell takes the colour one
// pattern to its left moved right by its depth shift. Integer arithmetic
// only; nothing is allocated while plotting; one putpixel per pixel.
//
// Every access stays inside RowBuffer whatever the file holds: rows wider
// than the buffer are cut (the cut samples lie past any device's right
// edge), elevations are clamped to 0..maxValue before they are scaled, a
// source cell past the buffer's end is taken from its last cell, and a plot
// whose header or settings cannot be scaled at all is refused with a message.
#include "engine/stereogram.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/plot_texture.h"
#include "engine/symmetric_stereogram.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constinit auto& randomState = engineState.randomState;

// Colour of the second random colour on a colour device plotting two colours.
constexpr int16_t twoColourBright = 15;

// 80 blanks: the cleared message line.
constexpr char blankLine[] =
    "                                                                                ";
static_assert(sizeof blankLine == screenColumns + 1);

void clearMessageLine() {
    putText(1, screenRows, attrNormal, blankLine);
}

} // namespace

namespace {

const char* refusalOf(const ElevationHeader& header, int16_t patternWidth, int16_t maxElevation) {
    if (header.width < 1 || header.length < 1)
        return "ERROR:  elevation file has no samples to plot";
    if (header.maxValue < 1) return "ERROR:  Max Value of elevation file must be 1 or more";
    if (patternWidth < 0 || patternWidth > largestSetting || maxElevation < 0 ||
        maxElevation > largestSetting)
        return "ERROR:  pattern width and elevation must be 0 to 8000";
    return nullptr;
}

// The depth shift of every cell value, made for the plot's maxValue and
// maximum elevation and kept until they change: the synthesis looks a shift
// up instead of dividing for each cell. The table is indexed by the cell's
// 16 bits as unsigned, so that the clamping to 0..maxValue is in the table
// too: negative values (32768 and up) shift by 0, values above maxValue by
// the shift of maxValue. All zero at start (maxValue 0: not made yet, as a
// plot's maxValue is at least 1), so the table is zero-filled storage that
// takes no room in the program file.
struct DepthShifts {
    int32_t maxValue = 0;
    int32_t elevation = 0;
    std::array<int16_t, 65536> shiftOf{};
};
DepthShifts depthShiftTable;

// The table for maxValue 1..32767 and elevation 0..32767. The quotients
// e * elevation / maxValue are counted up as e grows, the remainder carried,
// so that building the table takes no division either: the same integers
// as the division.
const int16_t* depthShifts(int32_t maxValue, int32_t elevation) {
    DepthShifts& table = depthShiftTable;
    if (table.maxValue != maxValue || table.elevation != elevation) {
        int32_t quotient = 0, remainder = 0; // e * elevation = quotient * maxValue + remainder
        for (int32_t e = 0; e <= maxValue; ++e) {
            table.shiftOf[static_cast<std::size_t>(e)] = static_cast<int16_t>(quotient);
            remainder += elevation;
            while (remainder >= maxValue) {
                remainder -= maxValue;
                ++quotient;
            }
        }
        const int16_t largest = table.shiftOf[static_cast<std::size_t>(maxValue)];
        std::fill(table.shiftOf.begin() + maxValue + 1, table.shiftOf.begin() + 32768, largest);
        std::fill(table.shiftOf.begin() + 32768, table.shiftOf.end(), int16_t{0});
        table.maxValue = maxValue;
        table.elevation = elevation;
    }
    return table.shiftOf.data();
}

} // namespace

int16_t plotColourStep(int16_t maxColors, int deviceColours) {
    return maxColors == 2 && deviceColours > 2 ? twoColourBright : 1;
}

void seedGenerator(uint32_t seed) {
    randomState = seed;
}

int16_t nextRandom() {
    randomState = randomState * 22695477u + 1u;
    return static_cast<int16_t>((randomState >> 16) & 0x7FFF);
}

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

void turnDepthInsideOut(int16_t* row, int cells, int maxValue) {
    const auto top = static_cast<int16_t>(std::clamp(maxValue, 1, 32767));
    for (int k = 0; k < cells; ++k)
        row[k] = static_cast<int16_t>(top - std::clamp<int16_t>(row[k], 0, top));
}

void centreDepthRow(int16_t* row, int16_t width, int16_t half) {
    centreDepthRowIn(row, rowBufferCells, width, half);
}

void centreDepthRowIn(int16_t* row, int cells, int width, int half) {
    const int shift = std::clamp<int>(half, 0, cells);
    const int samples = std::clamp<int>(width, 0, cells - shift);
    std::memmove(row + shift, row, static_cast<std::size_t>(samples) * sizeof *row);
    // The cells that moved out on the right come back in on the left.
    std::memmove(row, row + samples, static_cast<std::size_t>(shift) * sizeof *row);
}

const char* plotRefusal(int16_t width, int16_t length, int16_t patternWidth, int16_t maxElevation) {
    return refusalOf({width, length, 0, elevationHeader.maxValue}, patternWidth, maxElevation);
}

void synthesiseRow(int16_t* row, int16_t end, int16_t start, int16_t maxElevation) {
    synthesiseRowIn(row, rowBufferCells, end, start, maxElevation, elevationHeader.maxValue);
}

void synthesiseRowIn(int16_t* row, int cells, int end, int start, int maxElevation, int maxValue) {
    const int32_t top = std::clamp(maxValue, 1, 32767);
    const int32_t elevation = std::clamp(maxElevation, 0, 32767);
    const int16_t* shiftOf = depthShifts(top, elevation);
    const int last = std::min<int>(end, cells);
    int i = std::max<int>(start, 0);
    // Up to `safe` no source can lie past the buffer's last cell, whatever
    // the cell holds: the largest shift is the shift of maxValue.
    const int safe = std::min<int>(last, cells + start - shiftOf[top]);
    // A cell that is its own source (shifted by the whole pattern, or at the
    // buffer's end) keeps its elevation as its colour: clamped, as for its
    // shift, so that a sample out of range draws what maxValue would.
    const auto colourOf = [&](int cell, int32_t source) {
        return source == cell ? std::clamp<int16_t>(row[cell], 0, static_cast<int16_t>(top))
                              : row[source];
    };
    for (; i < safe; ++i) row[i] = colourOf(i, i - start + shiftOf[static_cast<uint16_t>(row[i])]);
    for (; i < last; ++i) {
        const int32_t source =
            std::min<int32_t>(i - start + shiftOf[static_cast<uint16_t>(row[i])], cells - 1);
        row[i] = colourOf(i, source);
    }
}

int16_t randomColour(int16_t maxColors, int16_t colourStep) {
    const int32_t r = nextRandom();
    const int32_t index = int32_t{maxColors} * r / 32768;
    return static_cast<int16_t>(colourStep * index);
}

void fillRandomStrip(int16_t* row, int count, int16_t maxColors, int16_t colourStep) {
    for (int j = 0; j < count; ++j) row[j] = randomColour(maxColors, colourStep);
}

void drawRow(const int16_t* row, int16_t count, int16_t x0, int16_t y) {
    const int cells = std::min<int>(count, rowBufferCells);
    putpixelRow(x0, y, row, cells);
}

int16_t plotColourStep(int16_t maxColors) {
    return maxColors == 2 ? plotColourStep(maxColors, getmaxcolor() + 1) : 1;
}

namespace {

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

int16_t plotStereogram(ElevationFile* file, int16_t width, int16_t length, int16_t dataSize,
                       int16_t patternWidth, int16_t maxElevation) {
    FileRows rows(file, {width, length, dataSize, elevationHeader.maxValue});
    return plotStereogramRows(rows, patternWidth, maxElevation);
}

int16_t plotStereogramRows(RowSource& source, int16_t patternWidth, int16_t maxElevation) {
    const int16_t width = source.header.width;
    const int16_t length = source.header.length;
    lastKey = 0;
    if (const char* refusal = refusalOf(source.header, patternWidth, maxElevation)) {
        errorMessage(refusal);
        return 0;
    }

    // 1. Colour step, message line.
    const int16_t maxColors = plotSettings.maxColors;
    const int16_t colourStep = plotColourStep(maxColors);
    const PlotTexture* texture = engineState.texture;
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
    yOffset += drawAlignmentBars(width, patternWidth, texture ? texture->barColour : colourStep,
                                 static_cast<int16_t>(xOffset), static_cast<int16_t>(yOffset));

    // 4. Row by row; the keyboard is looked at once before each. The
    // symmetric synthesis shows the map unrotated: the whole buffer holds it.
    const bool symmetric = plotAlgorithm == PlotAlgorithm::symmetric;
    const FreePixelColours freeColours =
        texture ? textureFreePixelColours(*texture) : freePixelColours;
    const int16_t half = static_cast<int16_t>(patternWidth / 2);
    const int stored = symmetric ? rowBufferCells : rowBufferCells - half;
    bool readable = true;
    for (int i = 0; readable && lastKey != keyEsc && i < rows; ++i) {
        if (keyWaiting() != 0) lastKey = readKey();
        if (isPrinter) {
            printAt(1, screenRows, attrBright, "Scanning line %d, <ESC> to abort...    ", i);
            presentScreen();
        }
        readable = source.readRow(RowBuffer, stored);
        if (engineState.crossEyed)
            turnDepthInsideOut(RowBuffer, std::min<int>(width, stored), source.header.maxValue);
        if (symmetric) {
            synthesiseSymmetricRow(RowBuffer, static_cast<int16_t>(cols), static_cast<int16_t>(i),
                                   patternWidth, maxElevation, source.header.maxValue, maxColors,
                                   colourStep, freeColours);
        } else {
            centreDepthRow(RowBuffer, static_cast<int16_t>(std::min<int>(width, stored)), half);
            if (texture) {
                fillTextureStrip(*texture, i, RowBuffer,
                                 std::min<int>(patternWidth, rowBufferCells));
            } else {
                fillRandomStrip(RowBuffer, patternWidth, maxColors, colourStep);
            }
            synthesiseRowIn(RowBuffer, rowBufferCells, cols, patternWidth, maxElevation,
                            source.header.maxValue);
        }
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
