// The dispatch of a row on the plot's algorithm.
#include "engine/row_synthesis.h"

#include <algorithm>

#include "engine/classic_row.h"
#include "engine/symmetric_stereogram.h"

RowSynthesis rowSynthesisOf(const PlotRecipe& recipe, int maxValue, ColourSource& colours) {
    return {recipe.algorithm, recipe.patternWidth, recipe.maxElevation,
            maxValue,         recipe.crossEyed,    &colours};
}

int samplesToRead(const RowSynthesis& synthesis, int cells) {
    // The symmetric synthesis shows the map unrotated: the whole row holds it.
    if (synthesis.algorithm == PlotAlgorithm::symmetric) return cells;
    // With 16000 cells and a pattern of 101, the truncated half is 50, leaving 15950 for samples;
    // makeStereogramRow passes the same half to centreDepthRowIn, so change both together.
    return cells - synthesis.patternWidth / 2;
}

void makeStereogramRow(const RowSynthesis& synthesis, int16_t* row, int cells, int samples,
                       int cols, int y) {
    // Done before the branch so that both algorithms get the inverted depth; only the cells
    // holding elevations are passed.
    if (synthesis.crossEyed) turnDepthInsideOut(row, samples, synthesis.maxValue);
    if (synthesis.algorithm == PlotAlgorithm::symmetric) {
        // The mask keeps y non-negative in 16 bits: row 32768 goes in as 0, not -32768.
        synthesiseSymmetricRow(row, static_cast<int16_t>(cols), static_cast<int16_t>(y & 0x7FFF),
                               static_cast<int16_t>(synthesis.patternWidth),
                               static_cast<int16_t>(synthesis.maxElevation), synthesis.maxValue,
                               *synthesis.colours);
        return;
    }
    centreDepthRowIn(row, cells, samples, synthesis.patternWidth / 2);
    // Capped at the row's size: a pattern of 8000 in a 5000-cell row asks for 5000.
    fillStrip(*synthesis.colours, y, row, std::min(synthesis.patternWidth, cells));
    synthesiseRowIn(row, cells, cols, synthesis.patternWidth, synthesis.maxElevation,
                    synthesis.maxValue);
}
