// Decoding a stereogram. Two dots match when their colours differ by
// little in each channel (exact copies in our pictures and in any lossless
// one; a little slack for pictures that were scaled or converted). The
// separation of a pixel is the one whose pairs (x - s/2, x - s/2 + s) match
// best over a square window around it, if enough of them match.
#include "engine/stereogram_reveal.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Channels that differ by at most this still match.
constexpr int channelSlack = 12;
// The window: (2 reach + 1) pixels square.
constexpr int windowReach = 3;
constexpr int windowPixels = (2 * windowReach + 1) * (2 * windowReach + 1);
// A pixel matches when at most this many pairs of its window differ, and
// when at least this many of its dots differ from their right neighbours.
constexpr int mostMisses = windowPixels / 4;
constexpr int leastTexture = windowPixels / 8;
// The smallest repeat searched.
constexpr int smallestRepeat = 8;
// The share of pairs by which the repeat must stand out from chance and
// from its neighbours.
constexpr double leastExcess = 0.05;
// Rows looked at to find the repeat: at most about this many.
constexpr int repeatRows = 64;
// Separations that fewer than 1/1000 of the matched pixels have do not set
// the grey scale's ends.
constexpr int endShareThousandths = 1;

bool sameColour(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF);
        const int cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > channelSlack) return false;
    }
    return true;
}

bool wholePicture(const ColourPicture& picture) {
    return picture.width > 0 && picture.height > 0 &&
           picture.colours.size() ==
               static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

// out = the sums of `bits` over the window about each pixel, a cell
// outside the picture counting `outside`; `across` holds the sums over its
// width.
void windowSums(const std::vector<uint8_t>& bits, int w, int h, int outside,
                std::vector<uint8_t>& across, std::vector<uint8_t>& out) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = bits.data() + static_cast<std::size_t>(y) * w;
        uint8_t* sum = across.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            int total = 0;
            for (int d = -windowReach; d <= windowReach; ++d)
                total += x + d >= 0 && x + d < w ? in[x + d] : outside;
            sum[x] = static_cast<uint8_t>(total);
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int total = 0;
            for (int d = -windowReach; d <= windowReach; ++d)
                total += y + d >= 0 && y + d < h ? across[static_cast<std::size_t>(y + d) * w + x]
                                                 : (2 * windowReach + 1) * outside;
            out[static_cast<std::size_t>(y) * w + x] = static_cast<uint8_t>(total);
        }
}

} // namespace

int findPatternWidth(const ColourPicture& picture) {
    const int w = picture.width, h = picture.height;
    const int largest = w / 2;
    if (largest < smallestRepeat || h < 1 || !wholePicture(picture)) return 0;
    const int rowStep = std::max(h / repeatRows, 1);
    std::vector<long> matches(static_cast<std::size_t>(largest) + 1, 0);
    long rows = 0;
    for (int y = 0; y < h; y += rowStep, ++rows) {
        const uint32_t* row = picture.colours.data() + static_cast<std::size_t>(y) * w;
        for (int s = smallestRepeat; s <= largest; ++s) {
            long count = 0;
            for (int x = 0; x + s < w; ++x) count += sameColour(row[x], row[x + s]);
            matches[static_cast<std::size_t>(s)] += count;
        }
    }
    // Shares of the pairs each distance had, against the typical (median)
    // share that chance alone gives.
    std::vector<double> share(static_cast<std::size_t>(largest) + 1, 0.0);
    for (int s = smallestRepeat; s <= largest; ++s)
        share[static_cast<std::size_t>(s)] =
            static_cast<double>(matches[static_cast<std::size_t>(s)]) /
            static_cast<double>(rows * (w - s));
    std::vector<double> sorted(share.begin() + smallestRepeat, share.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2),
                     sorted.end());
    const double chance = sorted[sorted.size() / 2];
    int best = 0;
    for (int s = smallestRepeat; s <= largest; ++s)
        if (best == 0 || share[static_cast<std::size_t>(s)] > share[static_cast<std::size_t>(best)])
            best = s;
    const double bestExcess = share[static_cast<std::size_t>(best)] - chance;
    if (best == 0 || bestExcess < leastExcess) return 0;
    // Random dots repeat at one distance and not two dots farther (the
    // background is the farthest); a picture without dots (a depth map, a
    // photograph) matches about as well at every distance near it.
    if (best + 2 <= largest &&
        share[static_cast<std::size_t>(best)] - share[static_cast<std::size_t>(best + 2)] <
            leastExcess)
        return 0;
    // Twice the repeat repeats nearly as well: keep the repeat itself.
    for (int half = best / 2 - 1; half <= best / 2 + 1; ++half)
        if (half >= smallestRepeat &&
            share[static_cast<std::size_t>(half)] - chance >= 0.8 * bestExcess)
            return half;
    return best;
}

std::vector<int16_t> revealSeparations(const ColourPicture& picture, int patternWidth) {
    const int w = picture.width, h = picture.height;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<int16_t> separation(pixels, 0);
    if (!wholePicture(picture)) return separation;
    if (patternWidth <= 0) patternWidth = findPatternWidth(picture);
    if (patternWidth <= 0) return separation;
    const int lowest = std::max(patternWidth / 2, 2);
    const int highest = std::min(patternWidth + std::max(patternWidth / 16, 2), w - 1);

    std::vector<uint8_t> bestMisses(pixels, windowPixels + 1);
    std::vector<uint8_t> miss(pixels), across(pixels), sums(pixels);
    for (int s = lowest; s <= highest; ++s) {
        const int half = s / 2;
        // 1 where the pair about the pixel differs (or leaves the picture).
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = picture.colours.data() + static_cast<std::size_t>(y) * w;
            uint8_t* out = miss.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const int left = x - half, right = left + s;
                out[x] = left < 0 || right >= w || !sameColour(row[left], row[right]);
            }
        }
        windowSums(miss, w, h, 1, across, sums); // a pair outside differs
        for (std::size_t at = 0; at < pixels; ++at)
            if (sums[at] < bestMisses[at]) {
                bestMisses[at] = sums[at];
                separation[at] = static_cast<int16_t>(s);
            }
    }
    // A window of one colour matches at every separation: nothing found.
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = picture.colours.data() + static_cast<std::size_t>(y) * w;
        uint8_t* out = miss.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) out[x] = x + 1 < w && !sameColour(row[x], row[x + 1]);
    }
    windowSums(miss, w, h, 0, across, sums);
    for (std::size_t at = 0; at < pixels; ++at)
        if (sums[at] < leastTexture) separation[at] = 0;
    for (std::size_t at = 0; at < pixels; ++at)
        if (bestMisses[at] > mostMisses) separation[at] = 0;
    return separation;
}

DepthPicture revealDepth(const ColourPicture& picture, int patternWidth, bool crossEyed) {
    DepthPicture depth;
    depth.width = picture.width;
    depth.height = picture.height;
    const std::vector<int16_t> separation = revealSeparations(picture, patternWidth);
    depth.greys.assign(separation.size(), 0);
    // The grey scale's ends: the nearest and farthest separations found,
    // leaving out those too rare to be more than chance.
    std::vector<long> count;
    long matched = 0;
    for (int16_t s : separation) {
        if (s <= 0) continue;
        if (static_cast<std::size_t>(s) >= count.size())
            count.resize(static_cast<std::size_t>(s) + 1);
        ++count[static_cast<std::size_t>(s)];
        ++matched;
    }
    depth.matched = matched;
    if (matched == 0) return depth;
    const long rare = matched * endShareThousandths / 1000;
    int nearest = 0, farthest = 0;
    for (std::size_t s = 1; s < count.size(); ++s)
        if (count[s] > rare) {
            if (nearest == 0) nearest = static_cast<int>(s);
            farthest = static_cast<int>(s);
        }
    if (nearest == 0) return depth;
    if (farthest == nearest) return depth; // all of it farthest: grey 0
    for (std::size_t at = 0; at < separation.size(); ++at) {
        const int s = separation[at];
        if (s <= 0) continue;
        const int clamped = std::clamp(s, nearest, farthest);
        const int towardsNear = crossEyed ? clamped - nearest : farthest - clamped;
        depth.greys[at] = static_cast<uint8_t>(towardsNear * 255 / (farthest - nearest));
    }
    return depth;
}
