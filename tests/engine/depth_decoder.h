// An independent measure of what a stereogram shows, written from the
// geometry of two eyes rather than from the engine: the true separation and
// the pixels both eyes see come from the map in floating point, and the
// picture is decoded by matching windows on both sides of each pixel.
//
// Decoding: for every candidate separation s the mismatches of pixel pairs
// (x - floor(s/2), x - floor(s/2) + s) are summed over a square window, and
// each pixel keeps the smallest sum over the windows that contain it
// (shiftable windows: a pixel beside an edge finds one wholly on its own
// side). The pixel's separation is the s with the least cost.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace enginetest {

struct Grid {
    int width = 0;
    int height = 0;
    std::vector<int> cells;
    Grid() = default;
    Grid(int w, int h, int value = 0)
        : width(w), height(h), cells(static_cast<std::size_t>(w) * h, value) {}
    int& at(int x, int y) { return cells[static_cast<std::size_t>(y) * width + x]; }
    int at(int x, int y) const { return cells[static_cast<std::size_t>(y) * width + x]; }
};

// The separation each pixel decodes to, searched in lowest..highest.
inline Grid decodeSeparations(const Grid& picture, int lowest, int highest, int radiusX = 2,
                              int radiusY = 2) {
    const int w = picture.width, h = picture.height;
    Grid best(w, h, 0), bestCost(w, h, 1 << 30); // cost: shifted, then centred
    std::vector<int> sums(static_cast<std::size_t>(w + 1) * (h + 1));
    auto sum = [&](int x, int y) -> int& {
        return sums[static_cast<std::size_t>(y) * (w + 1) + x];
    };
    Grid box(w, h), shifted(w, h);
    for (int s = lowest; s <= highest; ++s) {
        // Summed-area table of the mismatches, indexed by the centre pixel.
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int left = x - s / 2, right = left + s;
                const int miss =
                    left < 0 || right >= w || picture.at(left, y) != picture.at(right, y);
                sum(x + 1, y + 1) = miss + sum(x, y + 1) + sum(x + 1, y) - sum(x, y);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(x - radiusX, 0), x1 = std::min(x + radiusX + 1, w);
                const int y0 = std::max(y - radiusY, 0), y1 = std::min(y + radiusY + 1, h);
                const int area = (x1 - x0) * (y1 - y0);
                const int misses = sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0);
                // In 1/1000 of the window, so that cut windows at the border compare fairly.
                box.at(x, y) = misses * 1000 / area;
            }
        // The least cost of the windows that hold each pixel: a minimum
        // over the neighbourhood, rows then columns.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int least = box.at(x, y);
                for (int d = -radiusX; d <= radiusX; ++d)
                    if (x + d >= 0 && x + d < w) least = std::min(least, box.at(x + d, y));
                shifted.at(x, y) = least;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int least = shifted.at(x, y);
                for (int d = -radiusY; d <= radiusY; ++d)
                    if (y + d >= 0 && y + d < h) least = std::min(least, shifted.at(x, y + d));
                // Ties go to the separation that fits the centred window
                // best, not to a neighbour's.
                least = least * 1024 + box.at(x, y);
                if (least < bestCost.at(x, y)) {
                    bestCost.at(x, y) = least;
                    best.at(x, y) = s;
                }
            }
    }
    return best;
}

// The geometry of the settings: pattern width P, maximum elevation M.
struct EyeGeometry {
    double p, m;
    double mu() const { return 2 * m / (p + m); }
    double separation(double z) const { return (1 - mu() * z) * 2 * p / (2 - mu() * z); }
    // Both eyes see the point at x of depths z (0..1) when no depth along
    // the rays from it to the eyes reaches them.
    bool seenByBoth(const std::vector<double>& z, int x) const {
        if (m <= 0) return true;
        const double e = 2 * p;
        for (int t = 1;; ++t) {
            const double ray = z[x] + 2 * (2 - mu() * z[x]) * t / (mu() * e);
            if (ray >= 1) return true;
            if (x - t >= 0 && z[x - t] >= ray) return false;
            if (x + t < static_cast<int>(z.size()) && z[x + t] >= ray) return false;
        }
    }
};

// How well a decoded picture shows the map.
struct DecodeFigures {
    int judged = 0;      // pixels both eyes see, away from the borders
    int wrong = 0;       // of them decoded more than one pixel of separation off
    int echoRegions = 0; // connected regions decoded in front of the truth
    double wrongShare() const { return judged ? double(wrong) / judged : 0.0; }
};

// Compares decoded separations with the truth; an echo region is a
// 4-connected region of at least `echoPixels` judged pixels that decode
// more than `echoDepth` pixels of separation nearer than the truth (a
// steep slope decodes a pixel or two off, an echo a whole step). Pixels within the
// margins are not judged.
inline DecodeFigures judgeDecoding(const Grid& decoded, const Grid& truth, const Grid& seen,
                                   int marginX, int marginY, int echoPixels = 40,
                                   int echoDepth = 3) {
    DecodeFigures figures;
    const int w = decoded.width, h = decoded.height;
    Grid inFront(w, h, 0);
    for (int y = marginY; y < h - marginY; ++y)
        for (int x = marginX; x < w - marginX; ++x) {
            if (!seen.at(x, y)) continue;
            ++figures.judged;
            const int off = decoded.at(x, y) - truth.at(x, y);
            if (std::abs(off) > 1) ++figures.wrong;
            if (off < -echoDepth) inFront.at(x, y) = 1;
        }
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (inFront.at(x, y) != 1) continue;
            int size = 0;
            stack.assign(1, {x, y});
            inFront.at(x, y) = 2;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                const int nx[] = {cx - 1, cx + 1, cx, cx}, ny[] = {cy, cy, cy - 1, cy + 1};
                for (int k = 0; k < 4; ++k)
                    if (nx[k] >= 0 && nx[k] < w && ny[k] >= 0 && ny[k] < h &&
                        inFront.at(nx[k], ny[k]) == 1) {
                        inFront.at(nx[k], ny[k]) = 2;
                        stack.push_back({nx[k], ny[k]});
                    }
            }
            if (size >= echoPixels) ++figures.echoRegions;
        }
    return figures;
}

// Decodes the picture of the map `elevation` (width x length samples of
// 0..maxValue) and judges it against the true separations: the classic
// synthesis's one-sided P - v M / maxValue, else the eyes' geometry; the
// pixels both eyes see from the geometry; margins of half a pattern and 3.
inline DecodeFigures decodeMapPicture(const Grid& picture, int (*elevation)(int x, int y),
                                      int maxValue, int patternWidth, int maxElevation,
                                      bool classic) {
    const int w = picture.width, h = picture.height;
    const EyeGeometry eyes{double(patternWidth), double(maxElevation)};
    Grid truth(w, h), seen(w, h);
    std::vector<double> z(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            z[static_cast<std::size_t>(x)] = double(elevation(x, y)) / maxValue;
        for (int x = 0; x < w; ++x) {
            truth.at(x, y) = classic ? patternWidth - elevation(x, y) * maxElevation / maxValue
                                     : static_cast<int>(std::lround(
                                           eyes.separation(z[static_cast<std::size_t>(x)])));
            seen.at(x, y) = eyes.seenByBoth(z, x);
        }
    }
    const Grid decoded =
        decodeSeparations(picture, patternWidth - maxElevation - 4, patternWidth + 4);
    return judgeDecoding(decoded, truth, seen, patternWidth / 2 + 3, 3);
}

} // namespace enginetest
