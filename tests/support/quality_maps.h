// Depth maps of many kinds, at any size, for judging stereograms: edges
// (ring, rectangles, bars, stairs, checkerboard, shapes cut by the frame,
// text, thin diagonal lines), slopes and domes (slope, hemisphere, torus,
// cone, terrain) and a map near the top everywhere. Each gives an
// elevation 0 (far) to 255 (near) for the dot x, y of a w x h map. The
// quality tests and the quality report (bench/quality) share them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace qualitymaps {

inline constexpr int top = 255;

inline int ring(int x, int y, int w, int h) {
    const double r = std::hypot(x - w / 2.0, y - h / 2.0), unit = std::min(w, h) / 270.0;
    return r >= 40 * unit && r <= 90 * unit ? top : 0;
}
inline int threeRectangles(int x, int y, int w, int h) {
    const int levels[] = {top, 170, 85};
    for (int k = 0; k < 3; ++k) {
        const int x0 = w * (2 + 7 * k) / 24, x1 = x0 + w * 5 / 24;
        const int y0 = h * (1 + k) / 8, y1 = h - h * (3 - k) / 8;
        if (x >= x0 && x < x1 && y >= y0 && y < y1) return levels[k];
    }
    return 0;
}
inline int thinBars(int x, int y, int w, int h) {
    return y >= h / 8 && y < h - h / 8 && x >= w / 8 && x < w - w / 8 && (x - w / 8) % 24 < 6 ? top
                                                                                              : 0;
}
inline int slope(int x, int, int w, int) {
    return x * top / std::max(w - 1, 1);
}
inline int hemisphere(int x, int y, int w, int h) {
    const double radius = std::min(w, h) * 0.45, r = std::hypot(x - w / 2.0, y - h / 2.0);
    return r < radius
               ? static_cast<int>(std::lround(std::sqrt(radius * radius - r * r) / radius * top))
               : 0;
}
// "MIRL" in a 5 x 7 dot font, each font dot a square of the map.
inline int text(int x, int y, int w, int h) {
    static constexpr uint8_t font[4][7] = {
        {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // M
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
        {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, // R
        {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
    };
    const int cell = std::max(std::min(w / 30, h / 11), 1);
    const int x0 = (w - 23 * cell) / 2, y0 = (h - 7 * cell) / 2;
    if (x < x0 || y < y0) return 0;
    const int column = (x - x0) / cell, row = (y - y0) / cell;
    if (row >= 7 || column >= 23 || column % 6 == 5) return 0;
    return font[column / 6][row] >> (4 - column % 6) & 1 ? top : 0;
}
inline int torus(int x, int y, int w, int h) {
    const double unit = std::min(w, h) / 270.0, big = 80 * unit, tube = 40 * unit;
    const double d = std::hypot(x - w / 2.0, y - h / 2.0) - big;
    return std::abs(d) < tube
               ? static_cast<int>(std::lround(std::sqrt(tube * tube - d * d) / tube * top))
               : 0;
}
inline int cone(int x, int y, int w, int h) {
    const double radius = std::min(w, h) * 0.45, r = std::hypot(x - w / 2.0, y - h / 2.0);
    return r < radius ? static_cast<int>(std::lround((1 - r / radius) * top)) : 0;
}
// Twelve stairs up from the left, the top one at the right.
inline int stairs(int x, int y, int w, int h) {
    if (y < h / 8 || y >= h - h / 8) return 0;
    return std::min(x * 12 / std::max(w, 1), 11) * top / 11;
}
// Smooth rolling ground: a sum of a few waves, 0 to top.
inline int terrain(int x, int y, int w, int h) {
    const double u = 2 * M_PI * x / w, v = 2 * M_PI * y / h;
    const double ground = std::sin(2 * u + 0.5) * std::cos(1.5 * v) +
                          0.5 * std::sin(5 * u + 2 * v) + 0.25 * std::cos(7 * u - 4 * v + 1);
    return std::clamp(static_cast<int>(std::lround((ground + 1.75) / 3.5 * top)), 0, top);
}
// Lines two dots thick at 45 and 30 degrees, raised full height.
inline int thinDiagonals(int x, int y, int w, int h) {
    if (x < w / 8 || x >= w - w / 8 || y < h / 8 || y >= h - h / 8) return 0;
    return (x + y) % 40 < 2 || (y + x * 577 / 1000) % 60 < 2 ? top : 0;
}
// A checkerboard of four heights, squares of 30 dots.
inline int checkerboard(int x, int y, int, int) {
    static constexpr int levels[] = {0, 85, 170, 255};
    return levels[(x / 30 + 2 * (y / 30)) % 4];
}
// A disc and a bar that run off the frame's edges.
inline int cutByTheFrame(int x, int y, int w, int h) {
    const double radius = h * 0.4;
    if (std::hypot(x, y - h / 2.0) < radius) return top;
    if (x > w - w / 6 && y > h / 5 && y < h / 2) return 170;
    if (y < h / 10 && x > w / 3 && x < w * 2 / 3) return 200;
    return 0;
}
// Near the top everywhere, a raised disc a little nearer still.
inline int nearMap(int x, int y, int w, int h) {
    const double r = std::hypot(x - w / 2.0, y - h / 2.0);
    return r < std::min(w, h) * 0.3 ? top : 230;
}

struct QualityMap {
    std::string_view name;
    int (*elevation)(int x, int y, int w, int h);
};

inline constexpr QualityMap qualityMaps[] = {
    {"ring", ring},
    {"rectangles", threeRectangles},
    {"bars", thinBars},
    {"slope", slope},
    {"hemisphere", hemisphere},
    {"text", text},
    {"torus", torus},
    {"cone", cone},
    {"stairs", stairs},
    {"terrain", terrain},
    {"diagonals", thinDiagonals},
    {"checker", checkerboard},
    {"cut", cutByTheFrame},
    {"near", nearMap},
};

} // namespace qualitymaps
