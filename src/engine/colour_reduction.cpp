// The colour reductions. Median cut works on the picture's distinct colours
// with their pixel counts, so that its cost follows the colours, not the
// pixels; the dither looks up the nearest device colour of every pixel
// (devices have at most 16 fixed colours).
#include "engine/colour_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <queue>
#include <unordered_map>

namespace {

constexpr int channelShift(int channel) {
    return 16 - 8 * channel; // 0 red, 1 green, 2 blue
}
int channelOf(uint32_t rgb, int channel) {
    return static_cast<int>(rgb >> channelShift(channel) & 0xFF);
}

struct CountedColour {
    uint32_t rgb;
    uint32_t count;
};

// One box of median cut: colours [first, end) of the sorted list.
struct ColourBox {
    std::size_t first, end;
    int widestChannel = 0;
    int range = 0; // of the widest channel
    uint64_t pixels = 0;
};

void measure(ColourBox& box, std::span<const CountedColour> colours) {
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    box.pixels = 0;
    for (std::size_t k = box.first; k < box.end; ++k) {
        for (int c = 0; c < 3; ++c) {
            low[static_cast<std::size_t>(c)] =
                std::min(low[static_cast<std::size_t>(c)], channelOf(colours[k].rgb, c));
            high[static_cast<std::size_t>(c)] =
                std::max(high[static_cast<std::size_t>(c)], channelOf(colours[k].rgb, c));
        }
        box.pixels += colours[k].count;
    }
    box.range = -1;
    for (int c = 0; c < 3; ++c) {
        const int range = high[static_cast<std::size_t>(c)] - low[static_cast<std::size_t>(c)];
        if (range > box.range) {
            box.range = range;
            box.widestChannel = c;
        }
    }
}

uint32_t meanColour(const ColourBox& box, std::span<const CountedColour> colours) {
    std::array<uint64_t, 3> sums{};
    for (std::size_t k = box.first; k < box.end; ++k)
        for (int c = 0; c < 3; ++c)
            sums[static_cast<std::size_t>(c)] +=
                uint64_t{colours[k].count} * static_cast<uint64_t>(channelOf(colours[k].rgb, c));
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c)
        rgb |=
            static_cast<uint32_t>((sums[static_cast<std::size_t>(c)] + box.pixels / 2) / box.pixels)
            << channelShift(c);
    return rgb;
}

// The luminance weights of the distance (ITU-R BT.601, thousandths).
constexpr std::array<int64_t, 3> channelWeight{299, 587, 114};

int64_t distance(const std::array<int, 3>& colour, uint32_t rgb) {
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int64_t d = colour[static_cast<std::size_t>(c)] - channelOf(rgb, c);
        sum += channelWeight[static_cast<std::size_t>(c)] * d * d;
    }
    return sum;
}

// The 8 x 8 Bayer matrix: thresholds 0..63.
constexpr std::array<std::array<uint8_t, 8>, 8> bayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// How far apart the device's colours lie: the median, over its colours, of
// the largest channel difference to the nearest other colour. The dither
// moves a pixel by up to half of it either way, so that a pixel of a device
// colour stays that colour and one between two neighbours mixes them.
double colourSpacing(std::span<const DeviceColour> device) {
    std::vector<int> spacings;
    for (const DeviceColour& colour : device) {
        int nearest = 256;
        for (const DeviceColour& other : device) {
            if ((other.rgb & 0xFFFFFF) == (colour.rgb & 0xFFFFFF)) continue;
            int widest = 0;
            for (int c = 0; c < 3; ++c)
                widest =
                    std::max(widest, std::abs(channelOf(colour.rgb, c) - channelOf(other.rgb, c)));
            nearest = std::min(nearest, widest);
        }
        if (nearest < 256) spacings.push_back(nearest);
    }
    if (spacings.empty()) return 0.0;
    std::nth_element(spacings.begin(),
                     spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2),
                     spacings.end());
    return spacings[spacings.size() / 2];
}

} // namespace

ReducedColours medianCut(std::span<const uint32_t> pixels, int colours) {
    ReducedColours reduced;
    reduced.indices.resize(pixels.size());
    if (pixels.empty()) return reduced;
    colours = std::clamp(colours, 1, 32767);

    std::unordered_map<uint32_t, uint32_t> countOf;
    for (uint32_t rgb : pixels) ++countOf[rgb & 0xFFFFFF];
    std::vector<CountedColour> distinct;
    distinct.reserve(countOf.size());
    for (const auto& [rgb, count] : countOf) distinct.push_back({rgb, count});
    // A fixed order whatever the map's: the result must not depend on hashing.
    std::sort(distinct.begin(), distinct.end(),
              [](const CountedColour& a, const CountedColour& b) { return a.rgb < b.rgb; });

    std::vector<ColourBox> boxes;
    if (distinct.size() <= static_cast<std::size_t>(colours)) {
        // Few enough: every colour a box of its own, exactly.
        for (std::size_t k = 0; k < distinct.size(); ++k) {
            boxes.push_back({k, k + 1});
            measure(boxes.back(), distinct);
        }
    } else {
        boxes.push_back({0, distinct.size()});
        measure(boxes[0], distinct);
        // The boxes that can still be split, widest range first (the older
        // box on a tie).
        const auto narrower = [&boxes](std::size_t a, std::size_t b) {
            return boxes[a].range != boxes[b].range ? boxes[a].range < boxes[b].range : a > b;
        };
        std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(narrower)> splittable(
            narrower);
        splittable.push(0);
        while (static_cast<int>(boxes.size()) < colours && !splittable.empty()) {
            const std::size_t widest = splittable.top();
            splittable.pop();
            const ColourBox box = boxes[widest];
            const int channel = box.widestChannel;
            const auto begin = distinct.begin() + static_cast<std::ptrdiff_t>(box.first);
            const auto end = distinct.begin() + static_cast<std::ptrdiff_t>(box.end);
            std::sort(begin, end, [channel](const CountedColour& a, const CountedColour& b) {
                const int ca = channelOf(a.rgb, channel), cb = channelOf(b.rgb, channel);
                return ca != cb ? ca < cb : a.rgb < b.rgb;
            });
            // The median pixel, with at least one colour on either side.
            uint64_t seen = 0;
            std::size_t split = box.first + 1;
            for (std::size_t k = box.first; k + 1 < box.end; ++k) {
                seen += distinct[k].count;
                split = k + 1;
                if (seen * 2 >= box.pixels) break;
            }
            ColourBox lower{box.first, split}, upper{split, box.end};
            measure(lower, distinct);
            measure(upper, distinct);
            boxes[widest] = lower;
            boxes.push_back(upper);
            if (lower.end - lower.first > 1) splittable.push(widest);
            if (upper.end - upper.first > 1) splittable.push(boxes.size() - 1);
        }
    }

    std::unordered_map<uint32_t, int16_t> indexOf;
    indexOf.reserve(distinct.size());
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        reduced.palette.push_back(meanColour(boxes[b], distinct));
        for (std::size_t k = boxes[b].first; k < boxes[b].end; ++k)
            indexOf[distinct[k].rgb] = static_cast<int16_t>(b);
    }
    for (std::size_t k = 0; k < pixels.size(); ++k)
        reduced.indices[k] = indexOf[pixels[k] & 0xFFFFFF];
    return reduced;
}

std::vector<int16_t> orderedDither(std::span<const uint32_t> pixels, int width,
                                   std::span<const DeviceColour> device) {
    std::vector<int16_t> indices(pixels.size(), device.empty() ? int16_t{0} : device[0].index);
    if (device.size() < 2 || width < 1) return indices;
    const double spread = colourSpacing(device);
    std::array<int, 64> offsetOf{};
    for (std::size_t k = 0; k < 64; ++k)
        offsetOf[k] =
            static_cast<int>(std::lround(spread * ((bayer[k / 8][k % 8] + 0.5) / 64.0 - 0.5)));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const std::size_t x = k % static_cast<std::size_t>(width);
        const std::size_t y = k / static_cast<std::size_t>(width);
        const int offset = offsetOf[(y % 8) * 8 + x % 8];
        std::array<int, 3> colour{};
        for (int c = 0; c < 3; ++c)
            colour[static_cast<std::size_t>(c)] = channelOf(pixels[k], c) + offset;
        const DeviceColour* nearest = &device[0];
        int64_t best = distance(colour, nearest->rgb);
        for (const DeviceColour& candidate : device.subspan(1)) {
            const int64_t d = distance(colour, candidate.rgb);
            if (d < best) {
                best = d;
                nearest = &candidate;
            }
        }
        indices[k] = nearest->index;
    }
    return indices;
}
