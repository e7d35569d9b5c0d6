/*
 * Projects a mesh onto the picture plane, with or without perspective. projectMesh centres the
 * model on its bounding box, rotates it and stores each point's position and depth while gathering
 * their extents; these give the picture's size, and a second pass scales the positions to samples.
 * The scaling cannot be done earlier, as it needs the extents of all points. The mapping it fills
 * in carries the nearest depth and the depth range. isPlainView tells whether a view asks for no
 * rotation, perspective or depth range.
 */
#include "depth/view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Rotation = std::array<double, 9>; // row-major

// The matrices act on column vectors, so the rightmost factor is applied first. A turn of 90
// degrees about Z takes (1, 0, 0) to (0, 1, 0).
Rotation rotationOf(const std::array<double, 3>& degrees) {
    const auto about = [](int axis, double deg) {
        const double a = deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        if (axis == 0) return Rotation{1, 0, 0, 0, c, -s, 0, s, c};
        if (axis == 1) return Rotation{c, 0, s, 0, 1, 0, -s, 0, c};
        return Rotation{c, -s, 0, s, c, 0, 0, 0, 1};
    };
    const auto times = [](const Rotation& a, const Rotation& b) {
        Rotation m{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
        return m;
    };
    // X first, then Y, then Z, each about the fixed axes.
    return times(about(2, degrees[2]), times(about(1, degrees[1]), about(0, degrees[0])));
}

// A whole turn is no turn: 360 degrees gives the very same picture as 0,
// not one a rounding of the sine away from it.
double reduced(double degrees) {
    // fmod keeps the sign of its argument, so -90 is brought up to 270.
    const double r = std::fmod(degrees, 360.0);
    return r < 0 ? r + 360 : r;
}

} // namespace

bool isPlainView(const DepthView& view) {
    return std::all_of(view.rotateDegrees.begin(), view.rotateDegrees.end(),
                       [](double d) { return reduced(d) == 0; }) &&
           view.perspectiveDegrees == 0 && view.depthRange_mm == 0;
}

bool projectMesh(const Mesh& mesh, const DepthView& view, Projection& projection,
                 std::string& why) {
    if (mesh.points.empty()) {
        why = "no points";
        return false;
    }
    const Box3 box = boundingBox(mesh.points);
    // Widened before the addition, so the sum is formed in double.
    const double cx = (double{box.low.x} + box.high.x) / 2,
                 cy = (double{box.low.y} + box.high.y) / 2,
                 cz = (double{box.low.z} + box.high.z) / 2;
    const Rotation r = rotationOf({reduced(view.rotateDegrees[0]), reduced(view.rotateDegrees[1]),
                                   reduced(view.rotateDegrees[2])});
    const bool perspective = view.perspectiveDegrees > 0;
    // Perspective: the eye on the z axis, as far as makes the model's
    // sphere fill the field of view.
    double eye = 0;
    if (perspective) {
        double radius = 0;
        for (const Point3& p : mesh.points)
            radius = std::max(radius, std::hypot(p.x - cx, p.y - cy, p.z - cz));
        // Dividing by 360 gives half the angle in radians. The sine, not the tangent, because the
        // edge of the view touches the sphere: radius 1 at 60 degrees puts the eye at 2.
        eye = radius / std::sin(view.perspectiveDegrees * std::numbers::pi / 360);
    }
    std::vector<ScreenPoint>& points = projection.points;
    points.resize(mesh.points.size());
    double uLow = INFINITY, uHigh = -INFINITY, vLow = INFINITY, vHigh = -INFINITY;
    double near = -INFINITY, far = INFINITY;
    for (std::size_t k = 0; k < mesh.points.size(); ++k) {
        const Point3& p = mesh.points[k];
        const double x = p.x - cx, y = p.y - cy, z = p.z - cz;
        const double rx = r[0] * x + r[1] * y + r[2] * z, ry = r[3] * x + r[4] * y + r[5] * z,
                     rz = r[6] * x + r[7] * y + r[8] * z;
        // The picture's rows count downwards while the model's y goes up, hence the minus sign.
        double u = rx, v = -ry, d = rz;
        if (perspective) {
            const double distance = eye - rz;
            u = rx / distance;
            v = -ry / distance;
            // The inverse of the distance varies linearly across the screen on a flat triangle,
            // which the distance itself does not. Nearer points have the larger value, as with rz.
            d = 1 / distance;
            // Distances are kept negated so that the larger is the nearer in both modes. Distances
            // from 2 to 5 give near = -2 and far = -5: a range of 3 and, with the sign turned
            // back, a nearest of 2.
            near = std::max(near, -distance); // the nearest: the smallest distance
            far = std::min(far, -distance);
        } else {
            near = std::max(near, rz);
            far = std::min(far, rz);
        }
        uLow = std::min(uLow, u), uHigh = std::max(uHigh, u);
        vLow = std::min(vLow, v), vHigh = std::max(vHigh, v);
        points[k] = {static_cast<float>(u), static_cast<float>(v), static_cast<float>(d)};
    }
    const double across = uHigh - uLow, down = vHigh - vLow;
    // One extent is enough, so a model seen edge on still passes.
    if (!(across > 0 || down > 0)) {
        why = "the model has no extent across the view";
        return false;
    }
    int width = view.width, height = view.height;
    if (width <= 0 && height <= 0) width = defaultDepthWidth;
    if (width <= 0)
        width = across > 0 ? static_cast<int>(std::lround(height * across / down)) : height;
    if (height <= 0)
        height = down > 0 ? static_cast<int>(std::lround(width * down / across)) : width;
    width = std::clamp(width, 1, largestDepthSide);
    height = std::clamp(height, 1, largestDepthSide);
    const int n = std::clamp(view.supersample, 1, largestSupersample);
    const double samplesAcross = static_cast<double>(width) * n,
                 samplesDown = static_cast<double>(height) * n;
    // One scale for both directions keeps the model's shape. A direction without extent gives
    // infinity, so the other one decides.
    const double scale = std::min(across > 0 ? samplesAcross / across : INFINITY,
                                  down > 0 ? samplesDown / down : INFINITY);
    const double uMid = (uLow + uHigh) / 2, vMid = (vLow + vHigh) / 2;
    // Puts the middle of the extents at the middle of the picture, in samples; the depth is left
    // alone.
    for (ScreenPoint& p : points) {
        p.x = static_cast<float>((p.x - uMid) * scale + samplesAcross / 2);
        p.y = static_cast<float>((p.y - vMid) * scale + samplesDown / 2);
    }
    projection.width = width;
    projection.height = height;
    projection.supersample = n;
    projection.mapping.perspective = perspective;
    projection.mapping.nearest = perspective ? -near : near;
    projection.mapping.range = near - far;
    if (view.depthRange_mm > 0) {
        // Millimetres per model unit at the picture's size (in perspective,
        // at the model's centre).
        const double dotsPerUnit = scale / n / (perspective ? eye : 1);
        const double mmPerUnit = dotsPerUnit * 25.4 / view.dotsPerInch;
        // Replaces the model's own range, in model units. With 20 dots per unit at 254 dots per
        // inch a unit is 2 mm, so 10 mm become a range of 5.
        projection.mapping.range = view.depthRange_mm / mmPerUnit;
    }
    return true;
}
