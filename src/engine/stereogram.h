// The stereogram synthesis and plotting: each row of elevations becomes a row
// of colours in the one RowBuffer and goes to the open graphics device pixel
// by pixel, centred, below two alignment bars.
#pragma once

#include <cstdint>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/row_source.h"

// RowBuffer, the one row buffer of the whole run (rowBufferCells cells, zero
// at start, never cleared), and the generator's state live in engineState.

// The random-number generator: a 32-bit linear congruential generator.
// seedGenerator sets the state; nextRandom advances it (state * 22695477 + 1)
// and returns (state >> 16) & 0x7FFF, 0 to 32767.
void seedGenerator(uint32_t seed);
int16_t nextRandom();

// The colour step of a plot: 15 when it draws two colours on a device of
// more (black and bright white), else 1. Asks getmaxcolor only for two.
int16_t plotColourStep(int16_t maxColors);
// The same on a device of `deviceColours` colours, open or not. The random
// strip draws colourStep * k for k in 0..maxColors-1, the bars colourStep;
// every other dot of the classic synthesis without a texture is a copy of
// one of them (or, where the shift reaches its own cell, an elevation).
int16_t plotColourStep(int16_t maxColors, int deviceColours);

// The largest pattern width and maximum elevation a plot takes (in dots
// for a plot at a size): the setup screen's bound.
inline constexpr int largestSetting = 8000;

// An alignment bar is 2h + 1 dots square, h = alignmentBarHalf of the width
// of the device, page or picture the bars are placed for.
inline constexpr int alignmentBarDivisor = 200;
constexpr int alignmentBarHalf(int width) {
    return width / alignmentBarDivisor;
}

// The message that refuses a plot of this input (no samples, a maximum
// value below 1, a pattern width or elevation outside 0..8000, the header
// being elevationHeader), or nullptr when it can be plotted. The plot run
// asks it before it opens a device; plotStereogram refuses the same.
const char* plotRefusal(int16_t width, int16_t length, int16_t patternWidth, int16_t maxElevation);

// Draws the whole stereogram of the open file (positioned after its header)
// on the open device. With a texture (engineState.texture) the first
// pattern width of each row comes from the tile instead of the generator,
// and on a true-colour device the rows go out in true colour.
// Reads plotSettings.maxColors, isPrinter,
// elevationHeader.maxValue and the device extent. Esc between rows stops it
// after the next row and leaves lastKey at 27; lastKey is 0 otherwise
// (or the last key swallowed). Returns 1 when the plot ran (to the end or to
// Esc), 0 when the input cannot be plotted (an error message was shown and
// nothing was drawn or read).
int16_t plotStereogram(ElevationFile* file, int16_t width, int16_t length, int16_t dataSize,
                       int16_t patternWidth, int16_t maxElevation);

// plotStereogram of the rows of any source, its header the map's (width,
// length, dataSize and the maxValue that scales the elevations, in either
// synthesis): plotStereogram is this on the FileRows of the file with
// elevationHeader's maxValue. A source that fails stops the plot after the
// row it failed at (still 1: the caller asks the source, through finish).
int16_t plotStereogramRows(RowSource& source, int16_t patternWidth, int16_t maxElevation);

// The rows the alignment bars take on a device `deviceWidth` dots wide:
// 2h + 1, h = alignmentBarHalf(deviceWidth).
int alignmentBarRows(int deviceWidth);

// Draws the two square bars of 2h+1 pixels, h = alignmentBarHalf(getmaxx()
// + 1), centred half a pattern either side of the file's centre; returns 2h.
int16_t drawAlignmentBars(int16_t width, int16_t patternWidth, int16_t colour, int16_t xOffset,
                          int16_t yOffset);

// The own-size picture: as wide as the file, and taller by the band the
// alignment bars stand in. The synthesis centres the rows and then moves
// them down by the bars' 2h (h = alignmentBarHalf(width)), so the least
// display that shows every row is the length plus 4h - 1 tall; the picture
// is its rows from the bars' first, firstRow = 2h - 1, on (the length plus
// 2h). At least 1 x 1.
struct PictureExtent {
    int width = 0;
    int height = 0;   // of the display
    int firstRow = 0; // the picture's first row on the display
};
PictureExtent ownSizePictureExtent(int16_t width, int16_t length);

// The first `cells` elevations of the row (any row, of at least that many
// cells) as those of the inverted map: each v, clamped to 0..maxValue
// (1..32767), becomes maxValue - v (crossEyed).
void turnDepthInsideOut(int16_t* row, int cells, int maxValue);

// Rotates the row's elevations right by `half` cells (half = patternWidth/2).
void centreDepthRow(int16_t* row, int16_t width, int16_t half);
// The same in a row of `cells` cells instead of RowBuffer's.
void centreDepthRowIn(int16_t* row, int cells, int width, int half);

// Converts cells start..end-1 from elevations to colours in place, each cell
// copying the cell one pattern (start) to its left moved right by its depth
// shift (elevation * maxElevation / elevationHeader.maxValue).
void synthesiseRow(int16_t* row, int16_t end, int16_t start, int16_t maxElevation);
// The same in a row of `cells` cells, elevations 0..maxValue (1..32767;
// maxElevation 0..32767).
void synthesiseRowIn(int16_t* row, int cells, int end, int start, int maxElevation, int maxValue);

// A colour from the generator: colourStep (plotColourStep) times the index
// maxColors x r / 32768 of the next r = nextRandom().
int16_t randomColour(int16_t maxColors, int16_t colourStep);
// The colours of the first pattern width's cells: a randomColour each, in
// order.
void fillRandomStrip(int16_t* row, int count, int16_t maxColors, int16_t colourStep);

// Plots cells 0..count-1 at (x0+k, y) in one putpixelRow: one putpixel
// each in meaning, k ascending.
void drawRow(const int16_t* row, int16_t count, int16_t x0, int16_t y);
