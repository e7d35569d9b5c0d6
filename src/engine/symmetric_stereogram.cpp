// The symmetric synthesis, in integers: a separation table made for the
// plot's maxValue and settings, a pass that links the row's pixels, and a
// pass that colours them from the centre outward. Nothing is allocated
// while plotting: the work rows are zero-filled storage of the row
// buffer's size.
#include "engine/symmetric_stereogram.h"

#include <algorithm>
#include <array>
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

// The row's elevations clamped to 0..maxValue, and the highest of them
// within the ray test's reach of each pixel.
struct DepthRow {
    int16_t depth[rowBufferCells];
    int16_t nearMax[rowBufferCells];
    int16_t blockMax[rowBufferCells]; // the sliding maximum's work row
};
DepthRow depthRow;
RowLinks rowLinks;

// nearMax[x] = the largest depth in x - reach .. x + reach (inside the
// row), or more: the running maxima of blocks of 2 reach + 1 cells forward
// (in nearMax) and backward (blockMax) give it from at most two blocks.
// An upper bound is all the ray test needs.
void slidingMaximum(DepthRow& row, int n, int reach) {
    const int block = 2 * reach + 1;
    int16_t* forward = row.nearMax;
    int16_t* backward = row.blockMax;
    for (int x = 0; x < n; ++x)
        forward[x] = x % block == 0 ? row.depth[x] : std::max(forward[x - 1], row.depth[x]);
    for (int x = n - 1; x >= 0; --x)
        backward[x] = x == n - 1 || (x + 1) % block == 0 ? row.depth[x]
                                                         : std::max(backward[x + 1], row.depth[x]);
    // Ascending, nearMax[x] is written after the forward maxima at x and
    // beyond were read.
    for (int x = 0; x < n; ++x)
        row.nearMax[x] =
            std::max(backward[std::max(x - reach, 0)], forward[std::min(x + reach, n - 1)]);
}

// The 1994 ray test: the point at x, depth v, is seen by both eyes when no
// depth at x - t or x + t reaches the ray from it to the eyes, whose height
// above v grows by `rise` (in units of 1 / (M P) of an elevation) a pixel.
bool seenByBoth(const DepthRow& row, int n, int x, int64_t v, int64_t scale, int64_t rise,
                int64_t farthest) {
    const int64_t highest = int64_t{row.nearMax[x]} * scale;
    int64_t ray = v * scale;
    for (int t = 1;; ++t) {
        ray += rise;
        if (ray > highest) return true; // nothing near rises to the ray
        if (x - t >= 0 && int64_t{row.depth[x - t]} * scale >= ray) return false;
        if (x + t < n && int64_t{row.depth[x + t]} * scale >= ray) return false;
        if (ray >= farthest) return true; // the ray has left the depth range
    }
}

// Links left and right, unless either already has a partner on that side
// by a link no longer than this one; a longer one there is undone.
void linkPair(RowLinks& links, int left, int right) {
    const int length = right - left;
    const int oldRight = links.rightOf[left];
    const int oldLeft = links.leftOf[right];
    if (oldRight >= 0 && oldRight - left <= length) return;
    if (oldLeft >= 0 && right - oldLeft <= length) return;
    if (oldRight >= 0) links.leftOf[oldRight] = -1;
    if (oldLeft >= 0) links.rightOf[oldLeft] = -1;
    links.rightOf[left] = static_cast<int16_t>(right);
    links.leftOf[right] = static_cast<int16_t>(left);
}

// The place of column x in the colouring order centre, centre - 1,
// centre + 1, centre - 2, ...
inline int colouringRank(int x, int centre) {
    return x >= centre ? 2 * (x - centre) : 2 * (centre - x) - 1;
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
    for (int x = 0; x < n; ++x)
        work.depth[x] = std::clamp<int16_t>(row[x], 0, static_cast<int16_t>(maxValue));
    // Both eyes see every point of a flat picture.
    const bool flat = p == 0 || m == 0;
    const int64_t scale = m * p;
    const int64_t farthest = int64_t{maxValue} * scale;
    if (!flat) {
        // The ray from depth 0 leaves the range after M P / (P + M) pixels.
        const int reach = static_cast<int>(scale / (p + m)) + 1;
        slidingMaximum(work, n, std::min(reach, n));
    }
    for (int x = 0; x < n; ++x) {
        const int v = work.depth[x];
        const int s = separationOf[v];
        if (s <= 0) continue;
        const int left = x - (s + (s & y & 1)) / 2;
        const int right = left + s;
        if (left < 0 || right >= n) continue;
        if (!flat && !seenByBoth(work, n, x, v, scale, (p + m) * maxValue - m * v, farthest))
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
    const int centre = n / 2;
    auto colour = [&](int x) {
        const int rank = colouringRank(x, centre);
        const int left = links.leftOf[x];
        const int right = links.rightOf[x];
        if (left >= 0 && colouringRank(left, centre) < rank)
            row[x] = row[left];
        else if (right >= 0 && colouringRank(right, centre) < rank)
            row[x] = row[right];
        else
            row[x] = colours.colourAt ? colours.colourAt(colours.context, static_cast<int16_t>(x),
                                                         y, maxColors, colourStep)
                                      : generatorColour(maxColors, colourStep);
    };
    for (int d = 0; d <= centre; ++d) {
        if (d == 0) {
            if (n > 0) colour(centre);
            continue;
        }
        colour(centre - d);
        if (centre + d < n) colour(centre + d);
    }
}
