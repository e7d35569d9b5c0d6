#include "quality/depth_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The picture's channels as floats 0..1, three to a dot, for interpolation.
std::vector<float> channelsOf(const RgbPicture& picture) {
    std::vector<float> channels(picture.rgb.size() * 3);
    float* out = channels.data();
    for (uint32_t rgb : picture.rgb) {
        *out++ = static_cast<float>(rgb >> 16 & 0xFF) / 255.0f;
        *out++ = static_cast<float>(rgb >> 8 & 0xFF) / 255.0f;
        *out++ = static_cast<float>(rgb & 0xFF) / 255.0f;
    }
    return channels;
}

// The colour between dots a and a + 1 of a row, `fraction` of the way to
// a + 1 (fraction 0: dot a itself).
inline void colourBetween(const float* row, int a, float fraction, float* colour) {
    const float* at = row + 3 * a;
    for (int c = 0; c < 3; ++c)
        colour[c] = fraction > 0 ? at[c] + fraction * (at[c + 3] - at[c]) : at[c];
}

} // namespace

DecodedDepth decodeDepth(const RgbPicture& picture, double lowest, double highest) {
    const int w = picture.width, h = picture.height;
    DecodedDepth decoded;
    decoded.width = w;
    decoded.height = h;
    const std::size_t dots = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    decoded.separation.assign(dots, 0.0f);
    decoded.cost.assign(dots, std::numeric_limits<float>::infinity());
    if (w <= 0 || h <= 0) return decoded;
    const std::vector<float> channels = channelsOf(picture);
    // The difference of each dot's pair at one separation (infinite where
    // a pair leaves the picture), then summed along the window's rows,
    // then down its columns.
    std::vector<float> pair(dots), across(dots);
    const int first = static_cast<int>(std::ceil(std::max(lowest, 1.0) * decoderSteps));
    const int last = static_cast<int>(std::floor(highest * decoderSteps));
    constexpr float outside = std::numeric_limits<float>::infinity();
    // Scanned from near to far: a later separation must cost strictly less.
    for (int step = first; step <= last; ++step) {
        const double half = step / (2.0 * decoderSteps);
        // x - half = (x - whole - 1) + (1 - fraction): between the dots
        // x - whole - 1 and x - whole; x + half between x + whole and
        // x + whole + 1.
        const int whole = static_cast<int>(std::floor(half));
        const float fraction = static_cast<float>(half - whole);
        const int reach = fraction > 0 ? whole + 1 : whole;
        for (int y = 0; y < h; ++y) {
            const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            const float* row = channels.data() + 3 * rowStart;
            float* differences = pair.data() + rowStart;
            for (int x = 0; x < w; ++x) {
                if (x - reach < 0 || x + reach >= w) {
                    differences[x] = outside;
                    continue;
                }
                float left[3], right[3];
                if (fraction > 0) {
                    colourBetween(row, x - whole - 1, 1 - fraction, left);
                    colourBetween(row, x + whole, fraction, right);
                } else {
                    colourBetween(row, x - whole, 0, left);
                    colourBetween(row, x + whole, 0, right);
                }
                differences[x] = (std::fabs(left[0] - right[0]) + std::fabs(left[1] - right[1]) +
                                  std::fabs(left[2] - right[2])) /
                                 3;
            }
            // The window's rows: a running sum, the row's ends repeated.
            float* sums = across.data() + rowStart;
            float sum = 0;
            for (int d = -decoderHalfWidth; d <= decoderHalfWidth; ++d)
                sum += differences[std::clamp(d, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                sums[x] = sum;
                sum += differences[std::min(x + decoderHalfWidth + 1, w - 1)] -
                       differences[std::max(x - decoderHalfWidth, 0)];
                // Infinities do not subtract: start again past them.
                if (std::isnan(sum) || std::isinf(sum)) {
                    sum = 0;
                    for (int d = -decoderHalfWidth; d <= decoderHalfWidth; ++d)
                        sum += differences[std::clamp(x + 1 + d, 0, w - 1)];
                }
            }
        }
        const float separation = static_cast<float>(2 * half);
        for (int y = 0; y < h; ++y) {
            const float* sums[2 * decoderHalfHeight + 1];
            for (int d = -decoderHalfHeight; d <= decoderHalfHeight; ++d)
                sums[d + decoderHalfHeight] =
                    across.data() + static_cast<std::size_t>(std::clamp(y + d, 0, h - 1)) *
                                        static_cast<std::size_t>(w);
            float* cost =
                decoded.cost.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            float* found = decoded.separation.data() +
                           static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (const float* rowSums : sums) sum += rowSums[x];
                if (sum < cost[x]) {
                    cost[x] = sum;
                    found[x] = separation;
                }
            }
        }
    }
    for (std::size_t k = 0; k < dots; ++k)
        if (!std::isfinite(decoded.cost[k])) decoded.cost[k] = 0, decoded.separation[k] = 0;
    return decoded;
}
