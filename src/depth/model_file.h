// A model file read into a mesh: Wavefront OBJ, STL (binary or ASCII) or
// glTF 2.0 (.gltf with its buffers, or .glb), told by the name's
// extension (a GLB also by its first bytes). The file is read whole, at
// most modelFileLimit bytes, and each loader bounds what it makes by the
// bytes it has, so that no declared count can ask for more memory than the
// file could fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "depth/mesh.h"

// The largest model file read: 512 MB, a mesh well beyond meshLimit in
// any of the formats.
inline constexpr std::size_t modelFileLimit = std::size_t{512} << 20;

enum class ModelFormat { none, obj, stl, gltf, glb };

// The format the name's extension says (.obj, .stl, .gltf, .glb, any case).
ModelFormat modelFormatOf(std::string_view path);

// The whole file, at most `limit` bytes; false with why (one line).
bool readWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes,
                   std::string& why);

// The model in the file; false with why ("NAME: reason").
bool loadModelFile(const std::string& path, Mesh& mesh, std::string& why);

// The model in memory, of a format; `folder` is where a .gltf's own files
// are ("" for none). False with the fault in the builder.
bool loadModelBytes(ModelFormat format, std::span<const uint8_t> bytes, const std::string& folder,
                    MeshBuilder& builder);
