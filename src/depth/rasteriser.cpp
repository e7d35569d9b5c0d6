/*
 * Renders a projected mesh into rows of 16-bit depths, one output row per call, starting at row 0.
 * Construction sorts the triangles by the first sample row they touch; a sample row then takes in
 * the triangles that start there, drops those that have ended, and keeps the largest depth
 * quantity at each sample. These become values from 0 to 1, summed per dot and scaled at the end
 * of the output row. The list of active triangles carries over, so sample rows have to be rendered
 * in increasing order with none skipped.
 */
#include "depth/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float noSurface = -std::numeric_limits<float>::infinity();

// The first and last sample rows whose centres (row + 0.5) lie in [low, high].
int firstRowAtOrBelow(double low) {
    // A low of 2.5 gives row 2, whose centre it is; 2.6 gives row 3.
    return static_cast<int>(std::ceil(low - 0.5));
}
int lastRowAtOrAbove(double high) {
    return static_cast<int>(std::floor(high - 0.5));
}

// Where the edge from a to b crosses the line at y, from its end points in
// one order whichever triangle asks; false when it does not reach y.
bool crossing(float ax, float ay, float bx, float by, double y, double& low, double& high) {
    if (ay > by || (ay == by && ax > bx)) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (y < ay || y > by) return false;
    // Handled apart, since the slope below would divide by zero.
    if (ay == by) { // along the line: both ends
        low = std::min(low, double{ax});
        high = std::max(high, double{bx});
        return true;
    }
    const double x = ax + (y - ay) * (double{bx} - ax) / (double{by} - ay);
    low = std::min(low, x);
    high = std::max(high, x);
    return true;
}

} // namespace

DepthRasteriser::DepthRasteriser(const Projection& projected,
                                 const std::vector<std::array<uint32_t, 3>>& meshTriangles)
    : projection(projected), triangles(meshTriangles),
      samplesAcross(projected.width * projected.supersample),
      samplesDown(projected.height * projected.supersample) {
    const std::vector<ScreenPoint>& p = projection.points;
    // Each triangle's first sample row, counted, then the triangles placed
    // by it (a counting sort: no comparison, no second copy).
    rowStarts.assign(static_cast<std::size_t>(samplesDown) + 2, 0);
    // Gives -1 for a triangle that reaches no row of sample centres, being off the picture or
    // between two rows. It runs twice per triangle, for the count and for the placing, and both
    // must agree.
    const auto firstRowOf = [&](const std::array<uint32_t, 3>& t) {
        const float low = std::min({p[t[0]].y, p[t[1]].y, p[t[2]].y});
        const float high = std::max({p[t[0]].y, p[t[1]].y, p[t[2]].y});
        const int first = std::max(firstRowAtOrBelow(low), 0);
        const int last = std::min(lastRowAtOrAbove(high), samplesDown - 1);
        return first <= last ? first : -1;
    };
    // Counts go two slots up so that the placing loop can use slot row + 1 as its cursor and leave
    // it at the row's end. Rows with 2, 0 and 1 triangles count as 0 0 2 0 1, sum to 0 0 2 2 3 and
    // end as 0 2 2 3 3, so row 2 owns order[2].
    std::size_t placed = 0;
    for (const auto& t : triangles)
        if (const int first = firstRowOf(t); first >= 0) {
            ++rowStarts[static_cast<std::size_t>(first) + 2];
            ++placed;
        }
    for (std::size_t k = 2; k < rowStarts.size(); ++k) rowStarts[k] += rowStarts[k - 1];
    order.resize(placed);
    for (std::size_t k = 0; k < triangles.size(); ++k)
        if (const int first = firstRowOf(triangles[k]); first >= 0)
            order[rowStarts[static_cast<std::size_t>(first) + 1]++] = static_cast<uint32_t>(k);
    nearest.resize(static_cast<std::size_t>(samplesAcross));
    sums.resize(static_cast<std::size_t>(projection.width));
}

bool DepthRasteriser::activate(uint32_t triangle, Active& a) const {
    const std::array<uint32_t, 3>& t = triangles[triangle];
    const ScreenPoint& p0 = projection.points[t[0]];
    const ScreenPoint& p1 = projection.points[t[1]];
    const ScreenPoint& p2 = projection.points[t[2]];
    const double ux = double{p1.x} - p0.x, uy = double{p1.y} - p0.y, ud = double{p1.d} - p0.d;
    const double vx = double{p2.x} - p0.x, vy = double{p2.y} - p0.y, vd = double{p2.d} - p0.d;
    // Twice the signed area. Either winding works, as the numerators of perX and perY change sign
    // along with it.
    const double area = ux * vy - vx * uy;
    // Seen edge on, a triangle covers no area: its neighbours show what is there.
    if (area == 0 || !std::isfinite(area)) return false;
    a.corners = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y};
    a.perX = (ud * vy - vd * uy) / area;
    a.perY = (vd * ux - ud * vx) / area;
    a.base = p0.d - a.perX * p0.x - a.perY * p0.y;
    a.low = std::min({p0.d, p1.d, p2.d});
    a.high = std::max({p0.d, p1.d, p2.d});
    a.lastRow = std::min(lastRowAtOrAbove(std::max({p0.y, p1.y, p2.y})), samplesDown - 1);
    return true;
}

void DepthRasteriser::renderSampleRow(int sampleRow) {
    for (uint32_t k = rowStarts[static_cast<std::size_t>(sampleRow)];
         k < rowStarts[static_cast<std::size_t>(sampleRow) + 1]; ++k) {
        Active a;
        if (activate(order[k], a)) active.push_back(a);
    }
    std::fill(nearest.begin(), nearest.end(), noSurface);
    const double y = sampleRow + 0.5;
    // No step in the loop head: the triangle moved into slot k has to be looked at before k goes
    // on. The changed order does not matter, since samples keep a maximum.
    for (std::size_t k = 0; k < active.size();) {
        const Active& a = active[k];
        if (a.lastRow < sampleRow) { // past it: its place taken by the last
            active[k] = active.back();
            active.pop_back();
            continue;
        }
        ++k;
        double low = INFINITY, high = -INFINITY;
        const auto& c = a.corners;
        // All three edges, each widening the span it crosses.
        int crossed = 0;
        crossed += crossing(c[0], c[1], c[2], c[3], y, low, high);
        crossed += crossing(c[2], c[3], c[4], c[5], y, low, high);
        crossed += crossing(c[4], c[5], c[0], c[1], y, low, high);
        if (crossed == 0) continue;
        // Samples whose centres lie in the span, cut to the row's ends: 1.2 to 4.5 gives 1 to 4.
        const int first = std::max(static_cast<int>(std::ceil(low - 0.5)), 0);
        const int last = std::min(static_cast<int>(std::floor(high - 0.5)), samplesAcross - 1);
        const double rowBase = a.base + a.perY * y;
        for (int i = first; i <= last; ++i) {
            const float d =
                std::clamp(static_cast<float>(rowBase + a.perX * (i + 0.5)), a.low, a.high);
            float& at = nearest[static_cast<std::size_t>(i)];
            at = std::max(at, d);
        }
    }
    // Each sample's depth quantity as 0..1, summed into its dot.
    const DepthMapping& m = projection.mapping;
    const auto n = static_cast<std::size_t>(projection.supersample);
    // Without a depth range this is 0, which puts covered samples at 1, the nearest.
    const double perRange = m.range > 0 ? 1 / m.range : 0;
    const auto toUnit = [&](auto behindOf) {
        const float* sample = nearest.data();
        for (float& sum : sums)
            for (std::size_t k = 0; k < n; ++k, ++sample)
                if (*sample != noSurface)
                    sum +=
                        static_cast<float>(std::clamp(1 - behindOf(*sample) * perRange, 0.0, 1.0));
    };
    // In perspective d is used as the reciprocal of a distance: with nearest 2, range 4 and d 0.25
    // the distance is 4, which is 2 behind the nearest and gives 0.5.
    if (m.perspective)
        toUnit([&](float d) { return 1 / double{d} - m.nearest; });
    else
        toUnit([&](float d) { return m.nearest - d; });
}

void DepthRasteriser::nextRow(uint16_t* depths) {
    const auto width = static_cast<std::size_t>(projection.width);
    if (row >= projection.height) {
        std::fill(depths, depths + width, uint16_t{0});
        return;
    }
    std::fill(sums.begin(), sums.end(), 0.0f);
    const int n = projection.supersample;
    for (int s = 0; s < n; ++s) renderSampleRow(row * n + s);
    // With supersample 2 each of the 4 samples is worth up to 16383.75; two at the nearest depth
    // and two empty give 32767.5, stored as 32768.
    const float full = 65535.0f / static_cast<float>(n * n);
    for (std::size_t x = 0; x < width; ++x)
        depths[x] = static_cast<uint16_t>(std::lround(std::min(sums[x] * full, 65535.0f)));
    ++row;
}

// Capacities rather than sizes, because active keeps its memory when triangles leave it.
std::size_t DepthRasteriser::bytesHeld() const {
    return order.capacity() * sizeof(uint32_t) + rowStarts.capacity() * sizeof(uint32_t) +
           active.capacity() * sizeof(Active) + nearest.capacity() * sizeof(float) +
           sums.capacity() * sizeof(float);
}
