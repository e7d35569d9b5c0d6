#include "animate/frame_colours.h"

#include <algorithm>
#include <unordered_map>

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

int distance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Each pixel the index of its nearest colour in the palette (the first of
// equals), each colour searched once.
void mapToNearest(const AnimationFrame& frame, const std::vector<uint32_t>& palette,
                  std::vector<uint8_t>& indices) {
    std::unordered_map<uint32_t, uint8_t> nearest;
    for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
        const uint32_t pixel = frame.pixels[k];
        auto found = nearest.find(pixel);
        if (found == nearest.end()) {
            std::size_t best = 0;
            for (std::size_t c = 1; c < palette.size(); ++c)
                if (distance(pixel, palette[c]) < distance(pixel, palette[best])) best = c;
            found = nearest.emplace(pixel, static_cast<uint8_t>(best)).first;
        }
        indices[k] = found->second;
    }
}

} // namespace

FrameColours frameColours(const AnimationFrame& frame, int colours,
                          const std::vector<uint32_t>& reducedBefore) {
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
    // Every reduced frame's pixels go to their nearest colour (not the
    // median cut's box), so that the first maps as the later ones do.
    result.exact = false;
    result.palette =
        reducedBefore.empty() ? medianCut(frame.pixels, colours).palette : reducedBefore;
    mapToNearest(frame, result.palette, result.indices);
    return result;
}
