// STL: binary (an 80-byte header, a triangle count, 50 bytes a triangle)
// or ASCII ("solid", facets of three "vertex x y z" lines). A binary file
// whose header begins with "solid" is still binary when its size is the
// one its count gives, or when its header has a NUL byte (text has none). Each triangle's three corners are points of their
// own (STL shares none).
#pragma once

#include <cstdint>
#include <span>

#include "depth/mesh.h"

bool loadStl(std::span<const uint8_t> bytes, MeshBuilder& builder);
