// The symmetric synthesis, in integers: a separation table made for the
// plot's maxValue and settings, a pass that links the row's pixels, and a
// pass that colours them from the centre outward. Nothing is allocated
// while plotting: the work rows are zero-filled storage of the row
// buffer's size.
#include "engine/symmetric_stereogram.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/stereogram.h"

namespace {

// The separation of every elevation 0..maxValue, made for the plot and
// kept until maxValue or the settings change (all zero at start: maxValue
// 0, never a plot's, means not made yet).
struct SeparationTable {
    int32_t maxValue = 0;
    int32_t patternWidth = 0;
    int32_t maxElevation = 0;
    std::array<int16_t, 32768> separationOf{};
};
SeparationTable separationTable;

const int16_t* separations(int32_t maxValue, int32_t patternWidth, int32_t maxElevation) {
    SeparationTable& table = separationTable;
    if (table.maxValue != maxValue || table.patternWidth != patternWidth ||
        table.maxElevation != maxElevation) {
        for (int32_t v = 0; v <= maxValue; ++v)
            table.separationOf[static_cast<std::size_t>(v)] =
                symmetricSeparation(v, maxValue, patternWidth, maxElevation);
        table.maxValue = maxValue;
        table.patternWidth = patternWidth;
        table.maxElevation = maxElevation;
    }
    return table.separationOf.data();
}

// The row's elevations clamped to 0..maxValue, and what the depths right
// of each pixel cast on it: the shadow along lines that fall by maxValue / M
// a pixel, in units of 1 / M of an elevation. No ray from a point to an eye
// falls more steeply, so a point above the shadows from both sides is seen
// by both eyes without the ray test. The shadow at x from the right is
// max over j > x of (depth[j] M - (j - x) maxValue): the largest
// depth[j] M - j maxValue to its right (kept here) plus x maxValue; the one
// from the left is found likewise while the row is linked.
struct DepthRow {
    int16_t depth[rowBufferCells];
    int32_t castFromRight[rowBufferCells];
};
DepthRow depthRow;
RowLinks rowLinks;

// Nothing casts a shadow: below any height a point can have.
constexpr int32_t noShadow = INT32_MIN / 2;

// The 1994 ray test: the point at x, depth v, is seen by both eyes when no
// depth at x - t or x + t reaches the ray from it to the eyes, whose height
// above v grows by `rise` (in units of 1 / (M P) of an elevation) a pixel.
bool seenByBoth(const DepthRow& row, int n, int x, int64_t v, int64_t scale, int64_t rise,
                int64_t farthest) {
    int64_t ray = v * scale;
    for (int t = 1;; ++t) {
        ray += rise;
        if (x - t >= 0 && int64_t{row.depth[x - t]} * scale >= ray) return false;
        if (x + t < n && int64_t{row.depth[x + t]} * scale >= ray) return false;
        if (ray >= farthest) return true; // the ray has left the depth range
    }
}

// Links left and right, unless either already has a partner on that side
// by a link no longer than this one; a longer one there is undone.
inline void linkPair(RowLinks& links, int left, int right) {
    const int oldRight = links.rightOf[left];
    const int oldLeft = links.leftOf[right];
    if ((oldRight & oldLeft) < 0) { // both free: the common case
        links.rightOf[left] = static_cast<int16_t>(right);
        links.leftOf[right] = static_cast<int16_t>(left);
        return;
    }
    const int length = right - left;
    if (oldRight >= 0 && oldRight - left <= length) return;
    if (oldLeft >= 0 && right - oldLeft <= length) return;
    if (oldRight >= 0) links.leftOf[oldRight] = -1;
    if (oldLeft >= 0) links.rightOf[oldLeft] = -1;
    links.rightOf[left] = static_cast<int16_t>(right);
    links.leftOf[right] = static_cast<int16_t>(left);
}

int16_t generatorColour(int16_t maxColors, int16_t colourStep) {
    const int32_t r = nextRandom();
    return static_cast<int16_t>(colourStep * (int32_t{maxColors} * r / 32768));
}

} // namespace

int16_t symmetricSeparation(int32_t v, int32_t maxValue, int32_t patternWidth,
                            int32_t maxElevation) {
    const int64_t p = std::max(patternWidth, 0);
    const int64_t m = std::max(maxElevation, 0);
    const int64_t big = std::max(maxValue, 1);
    const int64_t z = std::clamp<int64_t>(v, 0, big);
    const int64_t numerator = p * ((p + m) * big - 2 * m * z);
    const int64_t denominator = (p + m) * big - m * z;
    if (numerator <= 0 || denominator <= 0) return 0;
    return static_cast<int16_t>((2 * numerator + denominator) / (2 * denominator));
}

void linkSymmetricRow(const int16_t* row, int16_t cols, int16_t y, int16_t patternWidth,
                      int16_t maxElevation, RowLinks& links) {
    const int n = std::clamp<int>(cols, 0, rowBufferCells);
    std::fill_n(links.leftOf, n, int16_t{-1});
    std::fill_n(links.rightOf, n, int16_t{-1});
    const int32_t maxValue = std::max<int16_t>(elevationHeader.maxValue, 1);
    const int64_t p = std::max<int16_t>(patternWidth, 0);
    const int64_t m = std::max<int16_t>(maxElevation, 0);
    const int16_t* separationOf =
        separations(maxValue, static_cast<int32_t>(p), static_cast<int32_t>(m));

    DepthRow& work = depthRow;
    const int16_t largest = static_cast<int16_t>(maxValue);
    int steepest = 0; // the largest step between neighbours
    for (int x = 0; x < n; ++x) work.depth[x] = std::clamp<int16_t>(row[x], 0, largest);
    for (int x = 1; x < n; ++x)
        steepest = std::max(steepest, std::abs(work.depth[x] - work.depth[x - 1]));
    // Both eyes see every point of a flat picture, and of a row whose steps
    // all stay below the steepest fall of a ray (maxValue / M a pixel): no
    // depth t pixels away can rise t steps to a ray.
    const int32_t m32 = static_cast<int32_t>(m);
    const bool allSeen = p == 0 || m == 0 || steepest * m32 < maxValue;
    int32_t cast = noShadow;
    if (!allSeen)
        for (int x = n - 1; x >= 0; --x) {
            work.castFromRight[x] = cast;
            cast = std::max(cast, work.depth[x] * m32 - x * maxValue);
        }
    const int64_t scale = m * p;
    const int64_t farthest = int64_t{maxValue} * scale;
    if (allSeen) {
        for (int x = 0; x < n; ++x) {
            const int s = separationOf[work.depth[x]];
            const int left = x - (s + (s & y & 1)) / 2;
            const int right = left + s;
            if (s > 0 && left >= 0 && right < n) linkPair(links, left, right);
        }
        return;
    }
    int32_t castFromLeft = noShadow; // the largest depth[j] M + j maxValue, j < x
    for (int x = 0; x < n; ++x) {
        const int v = work.depth[x];
        const int32_t height = v * m32;
        const int32_t shadowFromLeft = castFromLeft - x * maxValue;
        const int32_t shadowFromRight = work.castFromRight[x] + x * maxValue;
        castFromLeft = std::max(castFromLeft, height + x * maxValue);
        const int s = separationOf[v];
        if (s <= 0) continue;
        const int left = x - (s + (s & y & 1)) / 2;
        const int right = left + s;
        if (left < 0 || right >= n) continue;
        const bool inShadow = shadowFromLeft >= height || shadowFromRight >= height;
        if (inShadow && !seenByBoth(work, n, x, v, scale, (p + m) * maxValue - m * v, farthest))
            continue;
        linkPair(links, left, right);
    }
}

void synthesiseSymmetricRow(int16_t* row, int16_t cols, int16_t y, int16_t patternWidth,
                            int16_t maxElevation, int16_t maxColors, int16_t colourStep,
                            const FreePixelColours& colours) {
    const int n = std::clamp<int>(cols, 0, rowBufferCells);
    RowLinks& links = rowLinks;
    linkSymmetricRow(row, static_cast<int16_t>(n), y, patternWidth, maxElevation, links);
    // Centre, centre - 1, centre + 1, centre - 2, ...: a pixel right of the
    // centre at x was preceded by its left partner l when l >= 2 centre - x,
    // one left of it by its right partner r when r < 2 centre - x; the
    // partners on the far side come later. A pixel no link touches (one eye
    // sees it) beside a linked one nearer the centre takes that one's
    // colour rather than a chance one, which could match a pixel it is not
    // linked to.
    const int centre = n / 2;
    auto linked = [&](int x) { return links.leftOf[x] >= 0 || links.rightOf[x] >= 0; };
    auto freeColour = [&](int x, int inner) {
        if (inner != x && links.leftOf[x] < 0 && links.rightOf[x] < 0 && linked(inner))
            return row[inner];
        return colours.colourAt ? colours.colourAt(colours.context, static_cast<int16_t>(x), y,
                                                   maxColors, colourStep)
                                : generatorColour(maxColors, colourStep);
    };
    for (int d = 0; d <= centre; ++d) {
        const int mirror = 2 * centre; // x + its mirror image about the centre
        if (d > 0) {
            const int x = centre - d;
            const int right = links.rightOf[x];
            row[x] = right >= 0 && right < mirror - x ? row[right] : freeColour(x, x + 1);
        }
        if (const int x = centre + d; x < n) {
            const int left = links.leftOf[x];
            row[x] = left >= 0 && left >= mirror - x ? row[left] : freeColour(x, d > 0 ? x - 1 : x);
        }
    }
}
