/*
 * Turns a model, a depth picture or text into depth rows that are pulled one at a time.
 * openDepthRows picks the route: text and pictures become a height field, handed out directly or
 * meshed, while a model file is loaded as a mesh; a mesh is projected and then rendered. readRow
 * is a layer over readDepths, so both advance the same position and mixing them on one object
 * skips rows for each.
 */
#include "depth/depth_rows.h"

#include <algorithm>
#include <cmath>

#include "depth/model_file.h"

DepthRows::DepthRows(Mesh meshToRender, Projection projected)
    : mesh(std::move(meshToRender)), projection(std::move(projected)) {
    // Built from the members, since the parameters have already been moved from.
    rasteriser = std::make_unique<DepthRasteriser>(projection, mesh.triangles);
    header = {static_cast<int16_t>(projection.width), static_cast<int16_t>(projection.height), 2,
              depthRowsMaxValue};
    depths.resize(static_cast<std::size_t>(projection.width));
}

DepthRows::DepthRows(HeightField plainField) : field(std::move(plainField)) {
    header = {static_cast<int16_t>(field.width), static_cast<int16_t>(field.height), 2,
              depthRowsMaxValue};
    depths.resize(static_cast<std::size_t>(field.width));
}

DepthRows::~DepthRows() = default;

void DepthRows::readDepths(uint16_t* out) {
    // A rasteriser exists only for a mesh; without one the rows come from the field.
    if (rasteriser) {
        rasteriser->nextRow(out);
    } else if (row < field.height) {
        // Heights 0..1 are scaled and rounded: 0.5 gives 32767.5, so 32768, which readRow halves
        // to 16384.
        for (int x = 0; x < field.width; ++x)
            out[x] = static_cast<uint16_t>(std::lround(field.at(x, row) * 65535.0f));
    } else {
        // Past the field's last row the depths are 0, rather than a read beyond the grid.
        std::fill(out, out + field.width, uint16_t{0});
    }
    ++row;
}

bool DepthRows::readRow(int16_t* cells, int count) {
    readDepths(depths.data());
    // A smaller count crops the row on the right; a larger one leaves the cells beyond the width
    // untouched.
    const int width = std::min<int>(count, header.width);
    for (int x = 0; x < width; ++x)
        cells[x] = static_cast<int16_t>(depths[static_cast<std::size_t>(x)] >> 1);
    return true;
}

bool isModelName(std::string_view path) {
    return modelFormatOf(path) != ModelFormat::none;
}

namespace {

std::unique_ptr<DepthRows> renderedMesh(Mesh mesh, const DepthView& view, std::string& why) {
    Projection projection;
    // The projection is worked out first, while the mesh is still here to be read.
    if (!projectMesh(mesh, view, projection, why)) return nullptr;
    return std::make_unique<DepthRows>(std::move(mesh), std::move(projection));
}

// A field as it is when the view leaves it so, else its surface rendered.
std::unique_ptr<DepthRows> fieldRows(HeightField field, const DepthView& view, std::string& why) {
    // A width or height of 0 in the view counts as the field's own.
    const bool ownSize = (view.width == 0 || view.width == field.width) &&
                         (view.height == 0 || view.height == field.height);
    if (isPlainView(view) && ownSize) return std::make_unique<DepthRows>(std::move(field));
    Mesh mesh;
    meshOfField(field, mesh);
    return renderedMesh(std::move(mesh), view, why);
}

} // namespace

std::unique_ptr<DepthRows> openDepthRows(const DepthInput& input, const DepthView& view,
                                         std::string& why) {
    if (input.text) {
        HeightField field;
        if (!makeTextRelief(*input.text, view.width, view.height, field, why)) return nullptr;
        // The relief is made at the picture's size: turned, it is rendered
        // into the same.
        DepthView sized = view;
        sized.width = field.width;
        sized.height = field.height;
        return fieldRows(std::move(field), sized, why);
    }
    if (isModelName(input.path)) {
        Mesh mesh;
        if (!loadModelFile(input.path, mesh, why)) return nullptr;
        return renderedMesh(std::move(mesh), view, why);
    }
    HeightField field;
    if (!readDepthPicture(input.path, field, why)) return nullptr;
    return fieldRows(std::move(field), view, why);
}
