// The map at the dot grid: columns' sample pairs and weights made once,
// two map rows kept.
#include "engine/resampled_map.h"

#include <algorithm>
#include <cmath>

namespace {
// Resampled elevations are fixed point: maxValue * scale, at most this.
constexpr int largestScaledValue = 32767;
} // namespace

// The scale is a whole number: maxValue 255 gives 32767 / 255 = 128, so the top elevation is
// 32640; a maxValue below 1 counts as 1.
ResampledMap::ResampledMap(RowSource& rows, int width, int dotsDown)
    : source(rows), header(rows.header), height(dotsDown),
      scale(largestScaledValue / std::max<int>(header.maxValue, 1)),
      lower(static_cast<std::size_t>(header.width)), upper(static_cast<std::size_t>(header.width)),
      columns(static_cast<std::size_t>(width)) {
    const double step = static_cast<double>(header.width) / width;
    for (int x = 0; x < width; ++x) {
        // Dot centres are matched to sample centres. With 4 samples on 8 dots, dot 3 gives 3.5 *
        // 0.5 - 0.5 = 1.25: samples 1 and 2, weight 0.25. Dot 0 gives -0.25, clamped to 0.
        const double u = std::clamp((x + 0.5) * step - 0.5, 0.0, header.width - 1.0);
        Column& column = columns[static_cast<std::size_t>(x)];
        column.first = static_cast<int>(u);
        column.second = std::min(column.first + 1, header.width - 1);
        column.weight = static_cast<float>(u - column.first);
    }
}

int ResampledMap::scaledMaxValue() const {
    return std::max<int>(header.maxValue, 1) * scale;
}

bool ResampledMap::nextRow(int16_t* out) {
    const double v =
        std::clamp((nextY + 0.5) * header.length / height - 0.5, 0.0, header.length - 1.0);
    ++nextY;
    const int first = static_cast<int>(v);
    const int second = std::min(first + 1, header.length - 1);
    // The source only moves forward, so rows a shrunken picture passes over are read too. As v
    // never decreases, loaded equals second afterwards; on the map's last row first equals second,
    // and both blend rows are upper.
    while (loaded < second)
        if (!readNext()) return false;
    // lower holds map row loaded - 1, upper map row loaded.
    const std::vector<float>& top = second == first ? upper : lower;
    const float down = static_cast<float>(v - first);
    const float scaled = static_cast<float>(scale);
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const Column& c = columns[x];
        const auto a = static_cast<std::size_t>(c.first), b = static_cast<std::size_t>(c.second);
        const float above = top[a] + c.weight * (top[b] - top[a]);
        const float below = upper[a] + c.weight * (upper[b] - upper[a]);
        // Fits 16 bits, because samples are clamped to the maxValue the scale was divided from.
        out[x] = static_cast<int16_t>(std::lround((above + down * (below - above)) * scaled));
    }
    return true;
}

bool ResampledMap::readNext() {
    // The previous row becomes lower without a copy, and its old buffer is overwritten below.
    std::swap(lower, upper);
    samples.assign(static_cast<std::size_t>(header.width), 0);
    if (!source.readRow(samples.data(), header.width)) return false;
    const int top = std::max<int>(header.maxValue, 1);
    for (std::size_t x = 0; x < samples.size(); ++x)
        upper[x] = static_cast<float>(std::clamp<int>(samples[x], 0, top));
    if (loaded < 0) lower = upper;
    ++loaded;
    return true;
}
