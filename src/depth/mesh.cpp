/*
 * Collects points and triangles into a mesh while keeping its limits, and measures the box around
 * points. Points must be added before the triangles that name them, as addTriangle checks corners
 * against the points present. The first fault stays in the builder, and addPoint and addTriangle
 * then add nothing more.
 */
#include "depth/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A float's largest finite value: a double beyond it would become infinite.
constexpr double largestCoordinate = std::numeric_limits<float>::max();

} // namespace

bool MeshBuilder::reserve(std::size_t points, std::size_t triangles) {
    // Compared with the room left, since adding a huge declared count to the present size could
    // wrap. The inner min keeps that room from going below 0.
    if (points > meshLimit - std::min(meshLimit, mesh.points.size()))
        return fail("more than " + std::to_string(meshLimit) + " points");
    if (triangles > meshLimit - std::min(meshLimit, mesh.triangles.size()))
        return fail("more than " + std::to_string(meshLimit) + " triangles");
    mesh.points.reserve(mesh.points.size() + points);
    mesh.triangles.reserve(mesh.triangles.size() + triangles);
    return true;
}

bool MeshBuilder::addPoint(double x, double y, double z) {
    if (failed()) return false;
    // Tested while still double, before the conversion to float could turn a large value infinite.
    for (const double v : {x, y, z})
        if (!std::isfinite(v) || std::fabs(v) > largestCoordinate)
            return fail("a point's coordinate is not a finite number");
    if (mesh.points.size() >= meshLimit)
        return fail("more than " + std::to_string(meshLimit) + " points");
    mesh.points.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    return true;
}

bool MeshBuilder::addTriangle(std::size_t a, std::size_t b, std::size_t c) {
    if (failed()) return false;
    const std::size_t count = mesh.points.size();
    // Being below the point count also means that the casts to 32 bits lose nothing.
    if (a >= count || b >= count || c >= count)
        return fail("a triangle's corner " + std::to_string(std::max({a, b, c})) +
                    " is not one of the " + std::to_string(count) + " points");
    if (mesh.triangles.size() >= meshLimit)
        return fail("more than " + std::to_string(meshLimit) + " triangles");
    mesh.triangles.push_back(
        {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
    return true;
}

bool MeshBuilder::addFan(const std::size_t* corners, std::size_t count) {
    if (count > faceCornerLimit)
        return fail("a face of " + std::to_string(count) + " corners (at most " +
                    std::to_string(faceCornerLimit) + ")");
    // Five corners give (0,1,2), (0,2,3), (0,3,4); fewer than three give no triangle and no fault.
    for (std::size_t k = 2; k < count; ++k)
        if (!addTriangle(corners[0], corners[k - 1], corners[k])) return false;
    return true;
}

Box3 boundingBox(const std::vector<Point3>& points) {
    // No points give a box with both corners at the origin.
    if (points.empty()) return {};
    // Starts from a real point, as starting from zero would draw the origin into the box.
    Box3 box{points[0], points[0]};
    for (const Point3& p : points) {
        box.low = {std::min(box.low.x, p.x), std::min(box.low.y, p.y), std::min(box.low.z, p.z)};
        box.high = {std::max(box.high.x, p.x), std::max(box.high.y, p.y),
                    std::max(box.high.z, p.z)};
    }
    return box;
}
