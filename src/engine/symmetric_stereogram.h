// The symmetric synthesis: each point of a row links two pixels placed
// symmetrically about it, only where both eyes see the point (the ray test
// of Thimbleby, Inglis and Witten, IEEE Computer 1994; a ray that only
// grazes a nearer point reaches its eye), and where two links share a pixel
// all their pixels are one colour (as the paper joins them), so that no
// link is broken. The pixels no link fixes take their colours in a fixed
// order from the row's centre outward; every other pixel copies its
// partner's colour. The picture's
// column x shows column x of the map (no rotation); the plot around it
// (rows, centring, bars, drawing) is the classic plot's
// (engine/stereogram.h).
//
// Geometry: two eyes E = 2P apart look at a plane, P the pattern width and
// M the maximum elevation; with z = elevation / maxValue and
// mu = 2M / (P + M), the separation is s(z) = round((1 - mu z) E / (2 - mu z)),
// so s(0) = P and s(1) = P - M. In integers, with V = maxValue and v the
// elevation, s = round(P ((P + M) V - 2 M v) / ((P + M) V - M v)).
#pragma once

#include <cstdint>

#include "engine/engine_state.h"

class ColourSource; // engine/colour_source.h

// The separation of elevation v (0..maxValue) for the pattern width and
// maximum elevation, rounded half up; never below 0.
int16_t symmetricSeparation(int32_t v, int32_t maxValue, int32_t patternWidth,
                            int32_t maxElevation);

// The links of one picture row: partner pixels to the left and right of
// each pixel, -1 where there is none. Each linked pair must show one colour;
// the pixels of one colour are one chain, left to right.
struct RowLinks {
    int16_t leftOf[rowBufferCells];
    int16_t rightOf[rowBufferCells];
};

// Links cells 0..cols-1 of `row` (elevations, clamped to 0..maxValue as the
// classic synthesis clamps them; maxValue 1..32767) for picture row y.
// An odd separation puts its extra pixel on the left on odd rows and on
// the right on even ones, so that neither side is favoured.
void linkSymmetricRow(const int16_t* row, int16_t cols, int16_t y, int16_t patternWidth,
                      int16_t maxElevation, int maxValue, RowLinks& links);

// Converts cells 0..cols-1 of `row` from elevations to colours in place:
// the row's links, then each pixel in the order centre, centre - 1,
// centre + 1, centre - 2, ... (centre = cols / 2) copies an already
// coloured partner; a pixel no link touches copies its neighbour nearer the
// centre when that one is linked; every other pixel takes its colour from
// `colours` (engine/colour_source.h).
void synthesiseSymmetricRow(int16_t* row, int16_t cols, int16_t y, int16_t patternWidth,
                            int16_t maxElevation, int maxValue, ColourSource& colours);
