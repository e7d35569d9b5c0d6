// The mesh every model becomes: its points and its triangles, nothing else
// (no normals, no materials: a depth map needs only where the surfaces
// are). Every loader fills one through a MeshBuilder, which keeps the
// limits that make a hostile file cheap to refuse: at most meshLimit
// points and triangles, every coordinate finite, every index in range.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Point3 {
    float x = 0, y = 0, z = 0;
};

struct Mesh {
    std::vector<Point3> points;
    std::vector<std::array<uint32_t, 3>> triangles; // indices into points
};

// The most points, and the most triangles, one mesh holds: 10 million of
// each is 240 MB, ten times the largest model a depth map has use for.
inline constexpr std::size_t meshLimit = 10'000'000;
// The most corners a polygon face may have (an OBJ face, a glTF fan).
inline constexpr std::size_t faceCornerLimit = 255;

// A model's first fault, its one line (empty while there is none).
using LoadFault = std::string;

// Adds points and triangles with the checks, the first fault kept.
struct MeshBuilder {
    Mesh& mesh;
    LoadFault fault;

    bool failed() const { return !fault.empty(); }
    bool fail(std::string why) {
        if (fault.empty()) fault = std::move(why);
        return false;
    }
    // Room for so many more (a count the file declares): refused beyond
    // the limit before anything is allocated.
    bool reserve(std::size_t points, std::size_t triangles);
    bool addPoint(double x, double y, double z);
    bool addTriangle(std::size_t a, std::size_t b, std::size_t c);
    // A polygon of `count` corners as a fan of triangles from its first.
    bool addFan(const std::size_t* corners, std::size_t count);
};

// The box around the points.
struct Box3 {
    Point3 low, high;
};
Box3 boundingBox(const std::vector<Point3>& points);
