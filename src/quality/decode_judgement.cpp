/*
 * Scores a decoded separation map against the true one. judgePicture runs the decoder and hands
 * its result to judgeDecoding, which takes the mask of judgedDots, gathers the figures in one pass
 * and then flood-fills the background dots that pass marked. Every array is indexed row after row
 * with the same k, so the decoded map must have the size of the truth.
 */
#include "quality/decode_judgement.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <utility>

std::vector<char> judgedDots(const TrueDepth& truth, const StereoGeometry& geometry) {
    const int w = truth.width, h = truth.height;
    std::vector<char> judged(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // The 3 covers the two dots that half of judgePicture's extra separation adds, and one for the
    // interpolation's outer neighbour. A pattern of 80 gives 40 + 2 + 3 = 45, so x runs from 45 to
    // w - 46; a narrower picture has nothing judged.
    const int marginX =
        static_cast<int>(std::ceil(geometry.patternWidth / 2)) + decoderHalfWidth + 3;
    const int marginY = decoderHalfHeight;
    for (int y = marginY; y < h - marginY; ++y) {
        const std::span<const double> row(truth.z.data() + static_cast<std::size_t>(y) * w,
                                          static_cast<std::size_t>(w));
        for (int x = marginX; x < w - marginX; ++x)
            judged[static_cast<std::size_t>(y) * w + x] = geometry.seenByBoth(row, x);
    }
    return judged;
}

QualityFigures judgeDecoding(const DecodedDepth& decoded, const TrueDepth& truth,
                             const StereoGeometry& geometry) {
    QualityFigures figures;
    const int w = truth.width, h = truth.height;
    const std::vector<char> judged = judgedDots(truth, geometry);
    // 1: a background dot decoded too near, not yet in a region.
    std::vector<char> tooNear(judged.size(), 0);
    std::set<long> trueLevels, decodedLevels;
    for (std::size_t k = 0; k < judged.size(); ++k) {
        if (!judged[k]) continue;
        ++figures.judged;
        const double expected = geometry.separation(truth.z[k]);
        const double found = decoded.separation[k];
        trueLevels.insert(std::lround(expected));
        // Scaled so that each quarter dot is its own integer: 70.25 becomes 281, while a true
        // 70.25 counts as level 70.
        decodedLevels.insert(std::lround(found * decoderSteps));
        if (std::fabs(found - expected) > wrongBy) ++figures.wrong;
        if (decoded.cost[k] > poorMatchCost) ++figures.poor;
        // Nearer means a smaller separation. At depth 0 the truth is the pattern width: with 80, a
        // dot found at 78.75 is marked, one at 79 is not.
        if (truth.z[k] <= 0 && found < expected - wrongBy) tooNear[k] = 1;
    }
    figures.trueLevels = static_cast<int>(trueLevels.size());
    figures.decodedLevels = static_cast<int>(decodedLevels.size());
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (tooNear[static_cast<std::size_t>(y) * w + x] != 1) continue;
            long size = 0;
            stack.assign(1, {x, y});
            // Marked when pushed, not when popped, so that no dot is stacked or counted twice.
            tooNear[static_cast<std::size_t>(y) * w + x] = 2;
            while (!stack.empty()) {
                // A copy, since the pop and the later pushes would leave a reference dangling.
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || nx >= w || ny < 0 || ny >= h) continue;
                        char& mark = tooNear[static_cast<std::size_t>(ny) * w + nx];
                        if (mark != 1) continue;
                        mark = 2;
                        stack.push_back({nx, ny});
                    }
            }
            // Smaller regions leave largestEcho alone too, so it is either 0 or at least
            // echoRegionDots.
            if (size >= echoRegionDots) {
                ++figures.echoRegions;
                figures.largestEcho = std::max(figures.largestEcho, size);
            }
        }
    return figures;
}

QualityFigures judgePicture(const RgbPicture& picture, const TrueDepth& truth,
                            const StereoGeometry& geometry) {
    constexpr double beyond = 4;
    // Depth 1 has the smallest separation. A pattern of 80 with elevation 20 gives mu 0.4 and 0.6
    // x 160 / 1.6 = 60, so the scan covers 56 to 84.
    const double nearest = geometry.separation(1);
    const DecodedDepth decoded =
        decodeDepth(picture, std::max(nearest - beyond, 1.0), geometry.patternWidth + beyond);
    return judgeDecoding(decoded, truth, geometry);
}
