// A frame's pixels as indices into a palette of its colours, for the
// formats that keep colour indices (GIF): the frame's own colours exactly
// when they are few enough, in ascending order (so that frames of the same
// colours get the same palette); else a median-cut palette of that many,
// each pixel its nearest box's (never dithered: a dither would stir the
// dots the eyes fuse).
#pragma once

#include <cstdint>
#include <vector>

#include "animate/animation_frame.h"

struct FrameColours {
    std::vector<uint32_t> palette; // 0xRRGGBB, at most the colours asked
    std::vector<uint8_t> indices;  // one a pixel
    bool exact = true;             // every pixel has its own colour
};

// colours: 2 to 256. A frame that must be reduced takes the palette of
// an earlier reduced frame when there is one (`reducedBefore`, not empty),
// each pixel its nearest colour there: a pixel that stays the same from
// frame to frame keeps its colour.
FrameColours frameColours(const AnimationFrame& frame, int colours,
                          const std::vector<uint32_t>& reducedBefore = {});
