// The stereogram synthesis and plotting: each row of elevations becomes a row
// of colours in the one RowBuffer and goes to the open graphics device pixel
// by pixel, centred, below two alignment bars.
#pragma once

#include <cstdint>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/plot_recipe.h"
#include "engine/row_source.h"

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
// on the open device, as the setup screen plots: the classic synthesis with
// random dots, plotSettings.maxColors, elevationHeader.maxValue, the
// generator as seeded. Reads isPrinter and the device extent. Esc between
// rows stops it after the next row and leaves lastKey at 27; lastKey is 0
// otherwise (or the last key swallowed). Returns 1 when the plot ran (to
// the end or to Esc), 0 when the input cannot be plotted (an error message
// was shown and nothing was drawn or read).
int16_t plotStereogram(ElevationFile* file, int16_t width, int16_t length, int16_t dataSize,
                       int16_t patternWidth, int16_t maxElevation);

// plotStereogram of the rows of any source, its header the map's (width,
// length, dataSize), by the recipe: its algorithm, pattern width, maximum
// elevation, maxValue (which scales the elevations), colours and depth
// inverted or not. With a texture the free dots come from the tile, made
// ready for the open device first (two draws of the generator), and on a
// true-colour device the rows go out in true colour. The generator is
// seeded by the caller. A source that fails stops the plot after the row
// it failed at (still 1: the caller asks the source, through finish).
int16_t plotStereogramRows(RowSource& source, const PlotRecipe& recipe);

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

// Plots cells 0..count-1 at (x0+k, y) in one putpixelRow: one putpixel
// each in meaning, k ascending.
void drawRow(const int16_t* row, int16_t count, int16_t x0, int16_t y);
