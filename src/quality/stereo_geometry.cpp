#include "quality/stereo_geometry.h"

double StereoGeometry::separation(double z) const {
    const double m = mu();
    return (1 - m * z) * eyeSeparation() / (2 - m * z);
}

bool StereoGeometry::seenByBoth(std::span<const double> depths, int x) const {
    const double m = mu();
    if (m <= 0 || patternWidth <= 0) return true;
    const int n = static_cast<int>(depths.size());
    const double z = depths[static_cast<std::size_t>(x)];
    // The rays to the two eyes, t dots to either side of the point, stand
    // at depth z + t (2 - mu z) 2 / (mu E): where the eye's line of sight
    // through the picture meets that column.
    const double rise = 2 * (2 - m * z) / (m * eyeSeparation());
    for (int t = 1;; ++t) {
        const double ray = z + rise * t;
        if (ray > 1) return true;
        if (x - t >= 0 && depths[static_cast<std::size_t>(x - t)] > ray) return false;
        if (x + t < n && depths[static_cast<std::size_t>(x + t)] > ray) return false;
    }
}
