#include "animate/frame_colours.h"

#include <algorithm>

#include "engine/colour_reduction.h"

namespace {

// The frame's distinct colours, ascending, or nothing once there are more
// than `most`. A stereogram repeats its few colours in runs, so the colour
// of the last pixel is tried first.
bool distinctColours(const AnimationFrame& frame, int most, std::vector<uint32_t>& found) {
    found.clear();
    uint32_t last = 0;
    bool haveLast = false;
    for (const uint32_t pixel : frame.pixels) {
        if (haveLast && pixel == last) continue;
        last = pixel;
        haveLast = true;
        if (std::find(found.begin(), found.end(), pixel) != found.end()) continue;
        if (static_cast<int>(found.size()) == most) return false;
        found.push_back(pixel);
    }
    std::sort(found.begin(), found.end());
    return true;
}

} // namespace

FrameColours frameColours(const AnimationFrame& frame, int colours) {
    FrameColours result;
    result.indices.resize(frame.pixels.size());
    if (distinctColours(frame, colours, result.palette)) {
        uint32_t last = 0;
        uint8_t lastIndex = 0;
        bool haveLast = false;
        for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
            const uint32_t pixel = frame.pixels[k];
            if (!haveLast || pixel != last) {
                last = pixel;
                haveLast = true;
                lastIndex = static_cast<uint8_t>(
                    std::lower_bound(result.palette.begin(), result.palette.end(), pixel) -
                    result.palette.begin());
            }
            result.indices[k] = lastIndex;
        }
        return result;
    }
    const ReducedColours reduced = medianCut(frame.pixels, colours);
    result.exact = false;
    result.palette = reduced.palette;
    for (std::size_t k = 0; k < reduced.indices.size(); ++k)
        result.indices[k] = static_cast<uint8_t>(reduced.indices[k]);
    return result;
}
