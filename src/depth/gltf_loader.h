// glTF 2.0 through Debian's tinygltf: a .gltf (JSON, its buffers in data
// URIs or in files beside it) or a .glb (the JSON and one binary chunk).
// The default scene's nodes are walked with their transforms and every
// triangle primitive of every mesh they place is merged into one mesh.
// The library reads the containers and checks a GLB's chunks against its
// length and a buffer's declared length against its data; what it leaves
// unchecked is checked here before any byte is read: every accessor's
// last element inside its view and its buffer, every index below the
// primitive's point count, a node graph walked at most nodeVisitLimit
// times (a cycle or a doubling tree of shared children is refused).
// Buffers in other files are read only from the model's own folder, each
// at most modelFileLimit bytes; images are not decoded at all.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "depth/mesh.h"

// `binary`: a GLB. `folder`: where a .gltf's buffer files are ("" for
// none: such buffers are refused).
bool loadGltf(std::span<const uint8_t> bytes, bool binary, const std::string& folder,
              MeshBuilder& builder);
