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

#include "engine/colour_source.h"

namespace {

// Where the link of a point of each elevation 0..maxValue reaches: its
// left end `leftward` pixels left of the point and its right end
// `separation` pixels right of that, one table for even and one for odd
// rows (an odd separation's extra pixel on the right, then on the left).
// Made for the plot and kept until maxValue or the settings change (all
// zero at start: maxValue 0, never a plot's, means not made yet).
struct LinkReach {
    int16_t leftward;
    int16_t separation;
};
struct SeparationTable {
    int32_t maxValue = 0;
    int32_t patternWidth = 0;
    int32_t maxElevation = 0;
    std::array<std::array<LinkReach, 32768>, 2> reachOf{};
};
SeparationTable separationTable;

const SeparationTable& separations(int32_t maxValue, int32_t patternWidth, int32_t maxElevation) {
    SeparationTable& table = separationTable;
    if (table.maxValue != maxValue || table.patternWidth != patternWidth ||
        table.maxElevation != maxElevation) {
        for (int32_t v = 0; v <= maxValue; ++v) {
            const int16_t s = symmetricSeparation(v, maxValue, patternWidth, maxElevation);
            for (int odd = 0; odd < 2; ++odd) {
                const int leftward = (s + (s & odd)) >> 1;
                table.reachOf[static_cast<std::size_t>(odd)][static_cast<std::size_t>(v)] = {
                    static_cast<int16_t>(leftward), s};
            }
        }
        table.maxValue = maxValue;
        table.patternWidth = patternWidth;
        table.maxElevation = maxElevation;
    }
    return table;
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
// depth at x - t or x + t rises above the ray from it to the eyes, whose
// height above v grows by `rise` (in units of 1 / (M P) of an elevation) a
// pixel. A ray that only grazes a nearer depth still reaches its eye: the
// point is linked, as in floating point it would be.
bool seenByBoth(const DepthRow& row, int n, int x, int64_t v, int64_t scale, int64_t rise,
                int64_t farthest) {
    int64_t ray = v * scale;
    for (int t = 1;; ++t) {
        ray += rise;
        if (x - t >= 0 && int64_t{row.depth[x - t]} * scale > ray) return false;
        if (x + t < n && int64_t{row.depth[x + t]} * scale > ray) return false;
        if (ray >= farthest) return true; // the ray has left the depth range
    }
}

// The pixels that must show one colour, as sets: every link joins its two
// ends' sets (and so every pixel two points want is one colour with both
// partners: no link is broken), each set named by its leftmost pixel.
struct ColourSets {
    int16_t parent[rowBufferCells];
    int16_t lastOf[rowBufferCells]; // while chaining: a set's rightmost so far
};
ColourSets colourSets;

inline int setOf(ColourSets& sets, int x) {
    while (sets.parent[x] != x) {
        sets.parent[x] = sets.parent[sets.parent[x]];
        x = sets.parent[x];
    }
    return x;
}

inline void join(ColourSets& sets, int left, int right) {
    const int a = setOf(sets, left), b = setOf(sets, right);
    if (a < b)
        sets.parent[b] = static_cast<int16_t>(a);
    else if (b < a)
        sets.parent[a] = static_cast<int16_t>(b);
}

// Each set as a chain of links from its leftmost pixel to its rightmost,
// in order. A pixel's parent is never right of it, so in one pass from the
// left each parent is already its set's leftmost pixel when it is read.
void chainSets(ColourSets& sets, int n, RowLinks& links) {
    int16_t* parent = sets.parent;
    int16_t* lastOf = sets.lastOf;
    for (int x = 0; x < n; ++x) {
        const int set = parent[parent[x]];
        parent[x] = static_cast<int16_t>(set);
        if (set == x) {
            lastOf[x] = static_cast<int16_t>(x);
            continue;
        }
        const int last = lastOf[set];
        links.rightOf[last] = static_cast<int16_t>(x);
        links.leftOf[x] = static_cast<int16_t>(last);
        lastOf[set] = static_cast<int16_t>(x);
    }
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
                      int16_t maxElevation, int mapMaxValue, RowLinks& links) {
    const int n = std::clamp<int>(cols, 0, rowBufferCells);
    std::fill_n(links.leftOf, n, int16_t{-1});
    std::fill_n(links.rightOf, n, int16_t{-1});
    const int32_t maxValue = std::clamp(mapMaxValue, 1, 32767);
    const int64_t p = std::max<int16_t>(patternWidth, 0);
    const int64_t m = std::max<int16_t>(maxElevation, 0);
    const SeparationTable& table =
        separations(maxValue, static_cast<int32_t>(p), static_cast<int32_t>(m));
    const LinkReach* reachOf = table.reachOf[static_cast<std::size_t>(y & 1)].data();

    DepthRow& work = depthRow;
    const int16_t largest = static_cast<int16_t>(maxValue);
    // In 16 bits and in blocks of a fixed size, so that the compiler runs
    // many cells an instruction (depths of 0..32767 differ by at most
    // 32767); the cells past the last whole block one by one.
    constexpr int block = 32;
    const int blocked = n / block * block;
    std::copy_n(row, n, work.depth);
    int16_t* depth = work.depth; // clamped in place: no other row to alias
    for (int x0 = 0; x0 < blocked; x0 += block)
        for (int k = 0; k < block; ++k)
            depth[x0 + k] = std::clamp<int16_t>(depth[x0 + k], 0, largest);
    for (int x = blocked; x < n; ++x) depth[x] = std::clamp<int16_t>(depth[x], 0, largest);
    auto stepAt = [&](int x) { // |depth[x] - depth[x - 1]|
        const int16_t step = static_cast<int16_t>(work.depth[x] - work.depth[x - 1]);
        return static_cast<int16_t>(step < 0 ? -step : step);
    };
    int16_t steepest = 0; // the largest step between neighbours
    std::array<int16_t, block> steepestOf{};
    const int stepsBlocked = n > 1 ? (n - 1) / block * block : 0;
    for (int x0 = 1; x0 < stepsBlocked + 1; x0 += block)
        for (int k = 0; k < block; ++k) steepestOf[k] = std::max(steepestOf[k], stepAt(x0 + k));
    for (int16_t most : steepestOf) steepest = std::max(steepest, most);
    for (int x = stepsBlocked + 1; x < n; ++x) steepest = std::max(steepest, stepAt(x));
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
    ColourSets& sets = colourSets;
    for (int x = 0; x < n; ++x) sets.parent[x] = static_cast<int16_t>(x);
    int32_t castFromLeft = noShadow; // the largest depth[j] M + j maxValue, j < x
    int frontier = -1;               // the rightmost right end so far
    for (int x = 0; x < n; ++x) {
        const int v = work.depth[x];
        const LinkReach reach = reachOf[v];
        const int left = x - reach.leftward;
        const int right = left + reach.separation;
        if (!allSeen) {
            const int32_t height = v * m32;
            const int32_t shadowFromLeft = castFromLeft - x * maxValue;
            const int32_t shadowFromRight = work.castFromRight[x] + x * maxValue;
            castFromLeft = std::max(castFromLeft, height + x * maxValue);
            if (reach.separation <= 0 || left < 0 || right >= n) continue;
            const bool inShadow = shadowFromLeft >= height || shadowFromRight >= height;
            if (inShadow && !seenByBoth(work, n, x, v, scale, (p + m) * maxValue - m * v, farthest))
                continue;
        } else if (reach.separation <= 0 || left < 0 || right >= n) {
            continue;
        }
        // A right end past every other link's has no set yet: it joins the
        // left end's, through the left end's parent (chainSets finds the
        // set's leftmost pixel).
        if (right > frontier) {
            sets.parent[right] = sets.parent[left];
            frontier = right;
        } else {
            join(sets, left, right);
        }
    }
    chainSets(sets, n, links);
}

void synthesiseSymmetricRow(int16_t* row, int16_t cols, int16_t y, int16_t patternWidth,
                            int16_t maxElevation, int maxValue, ColourSource& colours) {
    const int n = std::clamp<int>(cols, 0, rowBufferCells);
    RowLinks& links = rowLinks;
    linkSymmetricRow(row, static_cast<int16_t>(n), y, patternWidth, maxElevation, maxValue, links);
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
        return colours.colourAt(x, y);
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
