// The frames of an animation: each the own-size picture `mirl plot MAP -o
// PICTURE.png` makes of its map by the same recipe, made here row by row
// through the engine's row synthesis (engine/row_synthesis.h) without a
// device: the alignment bars on the picture's first rows, then each map
// row, the colours of the picture display's palette (or a texture's own
// in true colour). One frame is held, and one row buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "animate/animation_frame.h"
#include "animate/depth_sequence.h"
#include "engine/plot_recipe.h"
#include "engine/plot_texture.h"

class FrameSynthesis {
  public:
    // The recipe as the plot draws it: the setting rules applied (pattern
    // width and elevation in dots, colours 2 to 256), its maxValue the
    // maps'. The texture tile, if any, must outlive the synthesis.
    explicit FrameSynthesis(const PlotRecipe& recipe);

    // The picture of the map with `seed` in place of the recipe's; it
    // stays until the next.
    AnimationFrame make(const DepthMap& map, int16_t seed);

  private:
    PlotRecipe recipe_;
    std::vector<int16_t> row_;
    std::vector<uint32_t> pixels_;
    PlotTexture texture_;
};
