// The rows of a depth map made from a model, a depth picture or text, as
// they are asked for: a RowSource for the plot (each depth halved to the
// 0..32767 of a 16-bit depth picture read back, so that plotting a model
// and plotting its `mirl depth` picture give the same stereogram), and the
// full 16-bit depths for the depth picture itself. A model or a turned
// field is rendered by the rasteriser row by row; a field seen plainly at
// its own size is handed out as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "depth/height_field.h"
#include "depth/mesh.h"
#include "depth/rasteriser.h"
#include "depth/text_relief.h"
#include "depth/view.h"
#include "engine/row_source.h"

// What the depth is made of: a model file or a depth picture at `path`, or
// the text.
struct DepthInput {
    std::string path;
    std::optional<TextRequest> text;
};

// The largest depth of a row source's sample (a 16-bit depth halved).
inline constexpr int16_t depthRowsMaxValue = 32767;

class DepthRows final : public RowSource {
  public:
    // A mesh, rendered through the view.
    DepthRows(Mesh mesh, Projection projection);
    // A field, handed out as it is.
    explicit DepthRows(HeightField field);
    DepthRows(const DepthRows&) = delete;
    DepthRows& operator=(const DepthRows&) = delete;
    ~DepthRows() override;

    // The next row's width depths, 0 (farthest, no surface) to 65535.
    void readDepths(uint16_t* depths);
    bool readRow(int16_t* row, int cells) override;

  private:
    Mesh mesh;
    Projection projection;
    std::unique_ptr<DepthRasteriser> rasteriser;
    HeightField field;
    int row = 0;
    std::vector<uint16_t> depths;
};

// Whether the name is a model's (.obj, .stl, .gltf, .glb).
bool isModelName(std::string_view path);

// The depth rows of the input through the view; nullptr with why (one line).
std::unique_ptr<DepthRows> openDepthRows(const DepthInput& input, const DepthView& view,
                                         std::string& why);
