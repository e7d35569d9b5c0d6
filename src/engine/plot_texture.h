// A texture made ready for the open device: the tile's pixels as the cell
// values the synthesis copies (colours of the device, or on a true-colour
// device places in a table of the tile's colours), the tile's starting
// offset and the fill shift. The reduction is done on the tile, before any
// row, so that pixels the synthesis links carry one value and stay equal on
// every device.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/plot_recipe.h"
#include "engine/texture_tile.h"

struct PlotTexture {
    int width = 0;
    int height = 0;
    std::vector<int16_t> cells; // row by row, the cell value of each tile pixel
    // On a true-colour device the colour of each cell value; empty otherwise.
    std::vector<uint32_t> trueColours;
    int offsetX = 0; // the tile's pixel at the picture's first column and row
    int offsetY = 0;
    int fillShift = 0; // rows the tile moves down at each new fill
    // The bars' colour: the one that stands out from the background.
    int16_t barColour = 1;

    // The cell value for picture column x of row y in fill number `fill`
    // (each fill takes the tile fillShift rows further down).
    int16_t cellAt(int x, int y, int fill) const { return tileRow(y, fill)[tileColumn(x)]; }
    // The tile's column that picture column x shows.
    unsigned tileColumn(int x) const {
        return static_cast<unsigned>(x + offsetX) % static_cast<unsigned>(width);
    }
    // The tile's row that picture row y of fill number `fill` shows.
    const int16_t* tileRow(int y, int fill) const {
        // Fills before the first (negative) go up the tile.
        const int rows = (y + offsetY + fill * fillShift) % height;
        const auto down = static_cast<unsigned>(rows < 0 ? rows + height : rows);
        return cells.data() + down * static_cast<unsigned>(width);
    }
    // The colour (0xRRGGBB) of a cell value on a true-colour device.
    uint32_t trueColourOf(int16_t cell) const {
        const auto place = static_cast<uint16_t>(cell);
        // A cell past the table (an elevation a whole-pattern shift keeps)
        // wraps round it as device colours do.
        return trueColours[place < trueColours.size() ? place : place % trueColours.size()];
    }
};

// Rows a fill moves the tile down: about a sixteenth of an inch at the
// device's dots per inch down the picture, at least one row.
int fillShiftRows(int dotsPerInchDown);

// Rows a fill moves the tile down on a screen, or a picture of no size on
// paper: fillShiftRows of 96 dots per inch.
int fillShiftOfScreen();
// Rows a fill moves the tile down on the open device: fillShiftRows of its
// dots per inch down (fillShiftOfScreen where it has none).
int fillShiftOfOpenDevice();

// Makes the tile ready for the open device, maxColors already lowered to
// its colours, the generator already seeded: the device's colours (below),
// then the offset, two draws of the generator. Colours:
// - a device taking true colour: the tile's own colours (median cut to
//   32767 beyond that many);
// - a device with a palette of 256 (maxColors 3 or more): colour 0 stays
//   the background and colour 1, the alignment bars, is set to white on a
//   dark background or black on paper; the tile is reduced by median cut
//   to maxColors - 2 colours, set as colours 2 and up (with ditherPalette,
//   ordered-dithered to them: no flat patches, which match at any
//   separation);
// - any other: the tile ordered-dithered to the colours the random dots
//   use (0 to maxColors - 1, times the colour step).
// The plot's free dots then take the tile's cells through TextureColours
// (engine/colour_source.h).
void prepareTexture(const TextureTile& tile, int16_t maxColors, int fillShift, PlotTexture& texture,
                    bool ditherPalette = false);

// The recipe's texture made ready so: at its fill shift or the open
// device's; for the symmetric synthesis, whose free dots take the tile as
// it comes, a tile no wider than the pattern widened (widenedTile) and a
// palette dithered.
void prepareRecipeTexture(const PlotRecipe& recipe, PlotTexture& texture);
// The same for a picture in true colour made without a device (the colours
// prepareTexture gives a device that takes true colour), at the recipe's
// fill shift or a screen's: the generator already seeded.
void prepareTrueColourTexture(const PlotRecipe& recipe, PlotTexture& texture);
