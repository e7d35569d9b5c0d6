// An elevation map resampled to a grid of dots, row by row: the row source
// of a picture printed at a size. Each dot's elevation is the bilinear blend
// of the four samples around its centre (the samples clamped to
// 0..maxValue first, as the synthesis clamps them), kept in fixed point so
// that a dot between two samples gets a depth between theirs: `scale`
// steps between two of the map's values, the whole range 0..scaledMaxValue()
// at most 32767. The map's rows are read once, top to bottom, from a row
// source.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/row_source.h"

class ResampledMap {
  public:
    // The map of `source` (its header, its rows from the next one on) at
    // `width` x `height` dots. The source must outlive the map.
    ResampledMap(RowSource& source, int width, int height);
    int scaledMaxValue() const;
    // The next row's elevations into out[0..width); false once the source
    // has failed (the row is not the map's).
    bool nextRow(int16_t* out);

  private:
    struct Column {
        int first, second;
        float weight;
    };
    bool readNext();

    RowSource& source;
    ElevationHeader header;
    int height;
    int scale;
    int nextY = 0;
    int loaded = -1; // the map row in `upper`
    std::vector<float> lower, upper;
    std::vector<int16_t> samples;
    std::vector<Column> columns;
};
