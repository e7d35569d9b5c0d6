// What the depth tests share: a mesh rendered into a map of 16-bit depths,
// and the model files the formats write, made here from a mesh.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "depth/depth_rows.h"
#include "depth/mesh.h"
#include "depth/view.h"

namespace depthtest {

struct DepthMap {
    int width = 0, height = 0;
    std::vector<uint16_t> depths;
    uint16_t at(int x, int y) const {
        return depths[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Every row of the source.
DepthMap readAll(DepthRows& rows);
// The mesh through the view (the test fails when it cannot be projected).
DepthMap render(const Mesh& mesh, const DepthView& view);

// The mesh in each format's bytes.
std::string binaryStl(const Mesh& mesh);
std::string asciiStl(const Mesh& mesh);
std::string objText(const Mesh& mesh);
// glTF with its buffer in a data URI, and GLB with it in the binary chunk.
std::string gltfText(const Mesh& mesh);
std::string glbBytes(const Mesh& mesh);
// The JSON and binary chunk of a GLB as given (for damaged ones).
std::string glbOf(const std::string& json, const std::string& binary);

void writeFile(const std::string& path, const std::string& bytes);

} // namespace depthtest
