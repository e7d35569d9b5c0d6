// Wavefront OBJ through Debian's tinyobjloader: every object and group
// merged, polygons as fans of triangles, materials, normals and texture
// coordinates left aside. The text is looked over first, so that the
// library is never handed what it does not check: a face of more corners
// than it counts (faceCornerLimit) or a corner index out of range.
#pragma once

#include <string_view>

#include "depth/mesh.h"

bool loadObj(std::string_view text, MeshBuilder& builder);
