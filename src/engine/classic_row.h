// The classic synthesis of one row, in place in a row of cells: the row's
// elevations rotated right by half a pattern, the first pattern width of
// cells coloured from a colour source (the random strip), and every later
// cell copying the cell one pattern to its left moved right by its depth
// shift. Integer arithmetic only.
#pragma once

#include <cstdint>

class ColourSource; // engine/colour_source.h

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

// Cells 0..count-1 of picture row y from the colour source, left to right:
// the random strip, or the texture across from its offset.
void fillStrip(ColourSource& colours, int y, int16_t* row, int count);
