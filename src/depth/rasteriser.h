// The software z-buffer that renders a projected mesh, one output row at a
// time: each row is `supersample` rows of samples (supersample samples per
// dot across), each sample the nearest surface at its centre, the samples
// averaged into the dot. Memory: the samples of one row, the triangles that
// cross it, and the triangles' order by their first row (4 bytes each);
// the mesh itself is only read. In floating point throughout and the same
// for every run: a sample's depth is the largest of the triangles' depths
// there, whatever their order, and an edge two triangles share gives both
// the same crossing (it is worked out from its end points in one order),
// so no sample between them is left uncovered.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "depth/view.h"

class DepthRasteriser {
  public:
    // The projection and the triangles are read until the last row; they
    // must outlive the rasteriser.
    DepthRasteriser(const Projection& projection,
                    const std::vector<std::array<uint32_t, 3>>& triangles);
    // The next row: width depths 0 (farthest, or no surface) to 65535
    // (nearest). Past the last row, zeros.
    void nextRow(uint16_t* depths);
    int rowsDone() const { return row; }
    // The bytes it holds besides the mesh and the projection.
    std::size_t bytesHeld() const;

  private:
    // A triangle crossing the sample rows being rendered.
    struct Active {
        std::array<float, 6> corners; // x0 y0 x1 y1 x2 y2
        double base, perX, perY;      // its plane: d = base + perX x + perY y
        float low, high;              // its corners' depths, the plane clamped to them
        int lastRow;
    };
    void renderSampleRow(int sampleRow);
    bool activate(uint32_t triangle, Active& active) const;

    const Projection& projection;
    const std::vector<std::array<uint32_t, 3>>& triangles;
    int samplesAcross, samplesDown;
    std::vector<uint32_t> order;     // triangles by first sample row
    std::vector<uint32_t> rowStarts; // where each sample row's start in `order`
    std::vector<Active> active;
    std::vector<float> nearest; // one sample row's depth quantities
    std::vector<float> sums;    // one output row's depths, summed
    int row = 0;
};
