// The geometry of a single-image stereogram as the eyes see it, in floating
// point and from first principles: two eyes E apart at distance D from the
// picture, the far plane D behind it, the near plane mu D in front of the
// far one. A point of depth z (0 far .. 1 near) shows as two dots
// s(z) = (1 - mu z) E / (2 - mu z) apart. A pattern width P (the far
// plane's separation) and a maximum elevation M (P less the near plane's)
// give E = 2P and mu = 2M / (P + M).
#pragma once

#include <span>

struct StereoGeometry {
    double patternWidth = 0;
    double maxElevation = 0;

    double eyeSeparation() const { return 2 * patternWidth; }
    double mu() const { return 2 * maxElevation / (patternWidth + maxElevation); }
    // The separation of depth z, in dots.
    double separation(double z) const;
    // Whether both eyes see the point at x of a row of depths (0..1): no
    // depth on either side rises above the rays from the point to the
    // eyes. A ray that only touches a nearer point still reaches the eye.
    bool seenByBoth(std::span<const double> depths, int x) const;
};
