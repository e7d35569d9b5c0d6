// One picture row from one row of elevations, by the plot's algorithm: the
// one place where the classic and the symmetric syntheses, a texture or
// random dots, and the inverted depth of cross-eyed viewing are chosen. The
// plot on a device (engine/stereogram.h) and the plot at a size on paper
// (engine/sized_stereogram.h) make every row through it.
#pragma once

#include <cstdint>

#include "engine/plot_recipe.h"

class ColourSource; // engine/colour_source.h

// What a row needs of the plot: the recipe's choices with the pattern and
// the elevation in the dots of the row, the maxValue its elevations are
// scaled by, and the colour source its free dots ask.
struct RowSynthesis {
    PlotAlgorithm algorithm = PlotAlgorithm::classic;
    int patternWidth = 0;
    int maxElevation = 0;
    int maxValue = 1;
    bool crossEyed = false;
    ColourSource* colours = nullptr;
};

// The row synthesis of the recipe, its elevations scaled by `maxValue` (the
// map's, or a resampled map's), its free dots from `colours`.
RowSynthesis rowSynthesisOf(const PlotRecipe& recipe, int maxValue, ColourSource& colours);

// The cells of a row of `cells` the row's samples are to be read into, so
// that the classic synthesis's rotation by half a pattern keeps them all.
int samplesToRead(const RowSynthesis& synthesis, int cells);

// Makes picture row y in place: on entry cells 0..samples-1 hold the row's
// elevations (samples at most samplesToRead), on return cells 0..cols-1
// hold its colours. `cells` is the row's size; the classic synthesis uses
// all of it, the symmetric one at most the row buffer's.
void makeStereogramRow(const RowSynthesis& synthesis, int16_t* row, int cells, int samples,
                       int cols, int y);
