// Shapes made here rather than read: the demo's sample models (a torus, a
// teapot-like pot, a relief of letters), the tests' known shapes (a box, a
// sphere) and the benchmarks' large meshes, and the binary STL writer that
// puts them in files.
#pragma once

#include <string>

#include "depth/mesh.h"

// A box from `low` to `high`, twelve triangles.
Mesh boxMesh(Point3 low, Point3 high);
// A sphere about the origin: `around` x `down` quads of latitude and
// longitude (2 x around x down triangles, less the poles' halves).
Mesh sphereMesh(double radius, int around, int down);
// A torus about the z axis: the ring's radius, the tube's, and the
// segments around each.
Mesh torusMesh(double ring, double tube, int aroundRing, int aroundTube);
// A pot of about 20,000 triangles: a turned body, a lid with a knob, a
// spout and a handle, standing on the xy plane with z up.
Mesh teapotMesh();

// The mesh as a binary STL file; false with why.
bool writeBinaryStl(const std::string& path, const Mesh& mesh, std::string& why);
