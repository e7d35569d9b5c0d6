// What the model fuzz targets share: arbitrary bytes as a model of one
// format, loaded and, when the loader takes them, rendered into a small
// map through a turned view. A model taken must hold only finite points
// and triangles whose corners are among them (the renderer relies on it),
// and no loader may make more of a mesh than the limits allow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "depth/model_file.h"
#include "depth/rasteriser.h"

inline void fuzzModel(ModelFormat format, const uint8_t* data, std::size_t size) {
    Mesh mesh;
    MeshBuilder builder{mesh, {}};
    const bool loaded = loadModelBytes(format, {data, size}, "", builder);
    if (!loaded) {
        if (builder.fault.empty()) std::abort(); // a refusal always says why
        return;
    }
    if (mesh.points.size() > meshLimit || mesh.triangles.size() > meshLimit) std::abort();
    for (const auto& t : mesh.triangles)
        for (const uint32_t corner : t)
            if (corner >= mesh.points.size()) std::abort();
    for (const bool perspective : {false, true}) {
        DepthView view;
        view.width = 48;
        view.height = 32;
        view.rotateDegrees = {20, -35, 10};
        view.perspectiveDegrees = perspective ? 50 : 0;
        Projection projection;
        std::string why;
        if (!projectMesh(mesh, view, projection, why)) return;
        DepthRasteriser rasteriser(projection, mesh.triangles);
        std::vector<uint16_t> row(static_cast<std::size_t>(projection.width));
        for (int y = 0; y < projection.height; ++y) rasteriser.nextRow(row.data());
    }
}
