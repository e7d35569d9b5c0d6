// A stereogram printed at a length on paper, on the printer's own dots: the
// elevation map resampled to the page's dot grid, each axis at its own dots
// per inch (bilinear, so a finer grid gets finer depth steps), the pattern
// and the maximum elevation in dots of that grid, the alignment bars exactly
// one pattern apart. The rows are made one at a time as the printer takes
// them (drawrows), so a poster never lies in memory whole.
#pragma once

#include <cstdint>

#include "engine/plot_recipe.h"
#include "engine/row_source.h"
#include "platform/graphics.h"
#include "platform/printer_pages.h"

// Whole dots nearest to `length_um` at `dotsPerInch`.
int dotsOfLength(long length_um, int dotsPerInch);
// Dots as a setting's 16 bits hold them: past 0..8000 they stay past it
// (-1, 8001), so that they are refused as the field's values are.
int16_t asSetting(int dots);

// Where a picture `width_um` wide of a map `mapWidth` x `mapLength` samples
// (taken as square) lies on a page of `pageWidth` x `pageHeight` dots: the
// picture's rows centred and moved down by the bars' band, as every plot
// places them, the bars centred half a pattern either side of the
// picture's centre.
struct SizedGeometry {
    int width = 0, height = 0; // the picture in dots
    int left = 0, top = 0;     // its top left dot
    int barHalf = 0;           // a bar is 2 barHalf + 1 dots square
    int firstBarCentre = 0;    // the left bar's centre column; the other one pattern on
    // The bars and the picture together, corners included.
    int blockLeft = 0, blockTop = 0, blockRight = -1, blockBottom = -1;
};
SizedGeometry sizedGeometry(int mapWidth, int mapLength, long width_um, int dotsPerInchX,
                            int dotsPerInchY, int pageWidth, int pageHeight, int patternDots);
// Whether the bars and the picture lie inside the page's printable rectangle.
bool sizedPictureFits(const SizedGeometry& geometry, const PrinterPageFacts& page);

// Draws the sized stereogram of the map `source` hands out (from its first
// row) on the open printer through drawrows; the rows are made as the
// printer asks for them, up to closegraph (what makes them is kept until
// the next sized plot; the source must live as long). The whole map is
// read, and the source's finish asked after its last row. The recipe's
// pattern width and maximum elevation are in the printer's dots, its
// maxValue is the map's (the resampled map scales it); its texture is made
// ready for the device before the first row (the generator seeded by the
// caller). 1 when the plot was handed to the device, 0 after the
// refusal's message (the same refusals as plotStereogram, in dots).
int16_t plotSizedStereogram(RowSource& source, const SizedGeometry& geometry,
                            const PlotRecipe& recipe);
// Whether the last sized plot's map failed (a damaged picture): its page
// is abandoned, or is to be.
bool sizedPlotFailed();
