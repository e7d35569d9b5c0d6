// The frames of `mirl animate`: each the own-size picture `mirl plot MAP
// -o PICTURE.png` makes of the frame's depth map with the same settings,
// drawn on the same in-memory picture display, so that frame k is that
// picture pixel for pixel (with the frame's seed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animate/animation_frame.h"
#include "animate/depth_sequence.h"
#include "app/plot_options.h"
#include "engine/texture_tile.h"

class FramePlotter {
  public:
    // The platform without a console (once a run) and the texture's tile.
    // False with why.
    bool start(const PlotOptions& options, std::string* why);
    // The picture of the map with the settings and this seed; it stays
    // until the next plot. False with why (the settings refused for the
    // map, the device's error).
    bool plot(const DepthMap& map, int16_t seed, AnimationFrame& frame, std::string* why);

  private:
    PlotOptions options_;
    TextureTile texture_;
    bool textured_ = false;
    std::vector<uint32_t> pixels_;
};
