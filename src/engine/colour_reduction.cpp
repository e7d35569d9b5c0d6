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

// The distance weighs each channel by its share of the luminance.
constexpr std::array<int64_t, 3> channelWeight{luminanceWeights[0], luminanceWeights[1],
                                               luminanceWeights[2]};

int64_t distance(const std::array<int, 3>& colour, uint32_t rgb) {
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int64_t d = colour[static_cast<std::size_t>(c)] - channelOf(rgb, c);
        sum += channelWeight[static_cast<std::size_t>(c)] * d * d;
    }
    return sum;
}

// The dither's threshold matrix: 64 x 64 ranks 0..4095 in blue noise,
// made by Ulichney's void-and-cluster method (a toroidal Gaussian of
// sigma 1.5 measures how crowded each place is). A Bayer matrix repeats
// every 8 dots, and in a stereogram a pattern that repeats matches itself
// at the wrong separations: on a ring map dithered to ink and paper a
// decoder found 8.6 to 10.7 % of the pixels wrong and 4 to 6 false regions
// with it, 0.02 % and none with this matrix.
constexpr std::size_t thresholdSide = 64;
constexpr std::size_t thresholdCells = thresholdSide * thresholdSide;

struct ClusterField {
    std::vector<uint8_t> on = std::vector<uint8_t>(thresholdCells, 0);
    std::vector<double> energy = std::vector<double>(thresholdCells, 0.0);
    std::array<double, 81> kernel{}; // 9 x 9 around the place

    ClusterField() {
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                kernel[static_cast<std::size_t>((dy + 4) * 9 + dx + 4)] =
                    std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5));
    }
    void toggle(std::size_t place) {
        const double sign = on[place] ? -1.0 : 1.0;
        on[place] = on[place] ? 0 : 1;
        const int x = static_cast<int>(place % thresholdSide),
                  y = static_cast<int>(place / thresholdSide);
        constexpr int side = static_cast<int>(thresholdSide);
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                energy[static_cast<std::size_t>((y + dy + side) % side * side +
                                                (x + dx + side) % side)] +=
                    sign * kernel[static_cast<std::size_t>((dy + 4) * 9 + dx + 4)];
    }
    // The most crowded place that is on (tightest cluster) or the least
    // crowded one that is off (largest void); the first on a tie.
    std::size_t extreme(bool cluster) const {
        std::size_t found = thresholdCells;
        for (std::size_t k = 0; k < thresholdCells; ++k) {
            if ((on[k] != 0) != cluster) continue;
            if (found == thresholdCells ||
                (cluster ? energy[k] > energy[found] : energy[k] < energy[found]))
                found = k;
        }
        return found;
    }
};

std::vector<int16_t> makeBlueNoiseRanks() {
    ClusterField field;
    // A tenth of the places on, at random (a fixed sequence), then moved
    // from the tightest cluster to the largest void until that settles.
    uint32_t state = 1;
    std::size_t ones = 0;
    while (ones < thresholdCells / 10) {
        state = state * 22695477u + 1u;
        const std::size_t place = (state >> 8) % thresholdCells;
        if (field.on[place]) continue;
        field.toggle(place);
        ++ones;
    }
    for (std::size_t moves = 0; moves < thresholdCells; ++moves) {
        const std::size_t cluster = field.extreme(true);
        field.toggle(cluster);
        const std::size_t hole = field.extreme(false);
        if (hole == cluster) {
            field.toggle(cluster);
            break;
        }
        field.toggle(hole);
    }
    const ClusterField start = field;
    std::vector<int16_t> rank(thresholdCells, 0);
    // The initial places ranked from the last taken out; the rest by
    // filling the largest void each time.
    for (std::size_t r = ones; r-- > 0;) {
        const std::size_t cluster = field.extreme(true);
        rank[cluster] = static_cast<int16_t>(r);
        field.toggle(cluster);
    }
    field = start;
    for (std::size_t r = ones; r < thresholdCells; ++r) {
        const std::size_t hole = field.extreme(false);
        rank[hole] = static_cast<int16_t>(r);
        field.toggle(hole);
    }
    return rank;
}

const std::vector<int16_t>& blueNoiseRanks() {
    static const std::vector<int16_t> ranks = makeBlueNoiseRanks();
    return ranks;
}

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
    const std::vector<int16_t>& rank = blueNoiseRanks();
    std::vector<int> offsetOf(rank.size());
    for (std::size_t k = 0; k < offsetOf.size(); ++k)
        offsetOf[k] = static_cast<int>(
            std::lround(spread * ((rank[k] + 0.5) / static_cast<double>(rank.size()) - 0.5)));
    for (std::size_t k = 0; k < pixels.size(); ++k) {
        const std::size_t x = k % static_cast<std::size_t>(width);
        const std::size_t y = k / static_cast<std::size_t>(width);
        const int offset = offsetOf[(y % thresholdSide) * thresholdSide + x % thresholdSide];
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
