#include "quality/depth_decoder.h"

#include <algorithm>
#include <cmath>

namespace {

// The picture's channels, three to a dot.
std::vector<int32_t> channelsOf(const RgbPicture& picture) {
    std::vector<int32_t> channels(picture.rgb.size() * 3);
    int32_t* out = channels.data();
    for (uint32_t rgb : picture.rgb) {
        *out++ = static_cast<int32_t>(rgb >> 16 & 0xFF);
        *out++ = static_cast<int32_t>(rgb >> 8 & 0xFF);
        *out++ = static_cast<int32_t>(rgb & 0xFF);
    }
    return channels;
}

// Eighths of a dot: the finest fraction of a pair's ends at quarter-dot
// separations. Colours between dots are kept in eighths too, so that every
// cost is a whole number and equal costs tie exactly.
constexpr int eighths = 2 * decoderSteps;
constexpr float wholeColourPair = 3.0f * eighths * 255; // a pair of opposite full colours

} // namespace

DecodedDepth decodeDepth(const RgbPicture& picture, double lowest, double highest) {
    const int w = picture.width, h = picture.height;
    DecodedDepth decoded;
    decoded.width = w;
    decoded.height = h;
    const std::size_t dots = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    decoded.separation.assign(dots, 0.0f);
    decoded.cost.assign(dots, 0.0f);
    if (w <= 0 || h <= 0) return decoded;
    const std::vector<int32_t> channels = channelsOf(picture);
    // The difference of each dot's pair at one separation (-1 where a pair
    // leaves the picture), then summed along the window's rows, then down
    // its columns; the least sum so far of each dot (-1: none yet).
    std::vector<int32_t> pair(dots), across(dots), least(dots, -1);
    const int first = static_cast<int>(std::ceil(std::max(lowest, 1.0) * decoderSteps));
    const int last = static_cast<int>(std::floor(highest * decoderSteps));
    // Scanned from near to far: a later separation must cost strictly less.
    for (int step = first; step <= last; ++step) {
        // Half the separation is step / eighths dots: whole dots and f
        // eighths. x - half lies between the dots x - whole - 1 and
        // x - whole, x + half between x + whole and x + whole + 1.
        const int whole = step / eighths, f = step % eighths;
        const int reach = f > 0 ? whole + 1 : whole;
        for (int y = 0; y < h; ++y) {
            const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            const int32_t* row = channels.data() + 3 * rowStart;
            int32_t* differences = pair.data() + rowStart;
            for (int x = 0; x < w; ++x) {
                if (x - reach < 0 || x + reach >= w) {
                    differences[x] = -1;
                    continue;
                }
                const int32_t* near = row + 3 * (x - whole); // the left end's dot
                const int32_t* far = row + 3 * (x + whole);  // the right end's dot
                int32_t difference = 0;
                for (int c = 0; c < 3; ++c) {
                    const int32_t left =
                        f > 0 ? f * near[c - 3] + (eighths - f) * near[c] : eighths * near[c];
                    const int32_t right =
                        f > 0 ? (eighths - f) * far[c] + f * far[c + 3] : eighths * far[c];
                    difference += left > right ? left - right : right - left;
                }
                differences[x] = difference;
            }
            // The window's rows, the row's ends repeated; a window with a
            // pair outside the picture costs -1 (no match).
            int32_t* sums = across.data() + rowStart;
            for (int x = 0; x < w; ++x) {
                int32_t sum = 0;
                for (int d = -decoderHalfWidth; d <= decoderHalfWidth && sum >= 0; ++d) {
                    const int32_t one = differences[std::clamp(x + d, 0, w - 1)];
                    sum = one < 0 ? -1 : sum + one;
                }
                sums[x] = sum;
            }
        }
        const float separation = static_cast<float>(step) / decoderSteps;
        for (int y = 0; y < h; ++y) {
            const int32_t* sums[2 * decoderHalfHeight + 1];
            for (int d = -decoderHalfHeight; d <= decoderHalfHeight; ++d)
                sums[d + decoderHalfHeight] =
                    across.data() + static_cast<std::size_t>(std::clamp(y + d, 0, h - 1)) *
                                        static_cast<std::size_t>(w);
            const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) {
                int32_t sum = 0;
                for (const int32_t* rowSums : sums) {
                    if (rowSums[x] < 0) {
                        sum = -1;
                        break;
                    }
                    sum += rowSums[x];
                }
                int32_t& best = least[rowStart + static_cast<std::size_t>(x)];
                if (sum >= 0 && (best < 0 || sum < best)) {
                    best = sum;
                    decoded.separation[rowStart + static_cast<std::size_t>(x)] = separation;
                }
            }
        }
    }
    for (std::size_t k = 0; k < dots; ++k)
        decoded.cost[k] = least[k] < 0 ? 0.0f : static_cast<float>(least[k]) / wholeColourPair;
    return decoded;
}
