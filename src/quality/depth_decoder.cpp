/*
 * Finds each dot's separation by trying every quarter-dot step on the whole picture and keeping
 * the cheapest so far. Each step fills pair with the colour differences, sums them along the rows
 * into across, then sums across down the columns and compares the result with the best cost. The
 * two buffers are shared by all steps and wholly overwritten in each, so these stages must run in
 * this order.
 */
#include "quality/depth_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// The picture's channels as floats, one plane each, for interpolation.
struct Planes {
    int width = 0;
    std::array<std::vector<float>, 3> channel;
};

Planes planesOf(const RgbPicture& picture) {
    Planes planes;
    planes.width = picture.width;
    for (int c = 0; c < 3; ++c) {
        planes.channel[c].resize(picture.rgb.size());
        // Shifts of 16, 8 and 0 take red, green and blue in turn; each is scaled to 0..1.
        const int shift = 16 - 8 * c;
        for (std::size_t k = 0; k < picture.rgb.size(); ++k)
            planes.channel[c][k] = static_cast<float>(picture.rgb[k] >> shift & 0xFF) / 255.0f;
    }
    return planes;
}

} // namespace

DecodedDepth decodeDepth(const RgbPicture& picture, double lowest, double highest) {
    const int w = picture.width, h = picture.height;
    DecodedDepth decoded;
    decoded.width = w;
    decoded.height = h;
    const std::size_t dots = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    decoded.separation.assign(dots, 0.0f);
    // The largest finite float stands for "nothing found yet": any real window sum is below it,
    // while an infinite one is not.
    decoded.cost.assign(dots, std::numeric_limits<float>::max());
    if (w <= 0 || h <= 0) return decoded;
    const Planes planes = planesOf(picture);
    // The difference of each dot's pair at one separation, then summed
    // along the window's rows, then down its columns.
    std::vector<float> pair(dots), across(dots);
    // Rounded inwards, so no step leaves the range asked for: 56.1 gives step 225, which is 56.25.
    // When the range holds no step, the loop is skipped and every dot ends as 0, 0.
    const int first = static_cast<int>(std::ceil(std::max(lowest, 1.0) * decoderSteps));
    const int last = static_cast<int>(std::floor(highest * decoderSteps));
    // Scanned from near to far: a later separation must cost strictly less.
    for (int step = first; step <= last; ++step) {
        // Step 225 gives half 28.125, so whole is 28 and fraction 0.125. Eighths are exact in
        // binary, so the tests of fraction against 0 below are reliable.
        const double half = step / (2.0 * decoderSteps);
        // x - half = x - whole - fraction: the colour between dots a and a + 1.
        const int whole = static_cast<int>(std::floor(half));
        const float fraction = static_cast<float>(half - whole);
        for (int y = 0; y < h; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) {
                // Left: x - half, between x - whole - 1 (weight fraction)
                // and x - whole; right: x + half, between x + whole and
                // x + whole + 1 (weight fraction).
                const int leftFar = x - whole - 1, rightFar = x + whole + 1;
                // Without a fraction the outer neighbours are not read and need not exist: at half
                // 28 the dot x = 28 still fits, at 28.125 the first to fit is 29.
                const bool inside =
                    fraction > 0 ? leftFar >= 0 && rightFar < w : x - whole >= 0 && x + whole < w;
                if (!inside) {
                    // Infinity survives both sums, so one pair outside the picture rules out every
                    // window that holds it at this separation.
                    pair[row + static_cast<std::size_t>(x)] =
                        std::numeric_limits<float>::infinity();
                    continue;
                }
                float difference = 0;
                for (const std::vector<float>& plane : planes.channel) {
                    const float* p = plane.data() + row;
                    const float left = fraction > 0
                                           ? p[x - whole] + fraction * (p[leftFar] - p[x - whole])
                                           : p[x - whole];
                    const float right = fraction > 0
                                            ? p[x + whole] + fraction * (p[rightFar] - p[x + whole])
                                            : p[x + whole];
                    difference += std::fabs(left - right);
                }
                // The mean of the three channels, so black against white costs 1 and a whole
                // window at most 15.
                pair[row + static_cast<std::size_t>(x)] = difference / 3;
            }
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int d = -decoderHalfWidth; d <= decoderHalfWidth; ++d) {
                    // Clamping keeps the index valid at the sides. The edge column's own pair is
                    // infinite there, as half is at least 0.5, so such a window is still ruled
                    // out.
                    const int at = std::clamp(x + d, 0, w - 1);
                    sum += pair[row + static_cast<std::size_t>(at)];
                }
                across[row + static_cast<std::size_t>(x)] = sum;
            }
        }
        const float separation = static_cast<float>(2 * half);
        // A separate pass, because a dot's sum also needs the row below it in across.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int d = -decoderHalfHeight; d <= decoderHalfHeight; ++d) {
                    // At the top and bottom the edge row is counted twice instead: y = 0 sums rows
                    // 0, 0 and 1, so these dots do get a separation.
                    const int at = std::clamp(y + d, 0, h - 1);
                    sum += across[static_cast<std::size_t>(at) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x)];
                }
                const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(x);
                if (sum < decoded.cost[k]) {
                    decoded.cost[k] = sum;
                    decoded.separation[k] = separation;
                }
            }
    }
    // Dots that no separation fitted still hold the starting cost. Their cost of 0 looks like a
    // perfect match; the separation of 0 tells them apart, since one that was found is at least 1.
    for (std::size_t k = 0; k < dots; ++k)
        if (!std::isfinite(decoded.cost[k]) || decoded.cost[k] == std::numeric_limits<float>::max())
            decoded.cost[k] = 0, decoded.separation[k] = 0;
    return decoded;
}
