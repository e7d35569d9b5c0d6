// An elevation map resampled to a grid of dots, row by row: the row source
// of a picture printed at a size. Each dot's elevation is the bilinear blend
// of the four samples around its centre (the samples clamped to
// 0..maxValue first, as the synthesis clamps them), kept in fixed point so
// that a dot between two samples gets a depth between theirs: `scale`
// steps between two of the map's values, the whole range 0..scaledMaxValue()
// at most 32767. The file is read once, top to bottom.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/elevation_file.h"

class ResampledMap {
  public:
    // The map of `header` in `file` (positioned after its header) at
    // `width` x `height` dots.
    ResampledMap(ElevationFile* file, const ElevationHeader& header, int width, int height);
    int scaledMaxValue() const;
    // The next row's elevations into out[0..width).
    void nextRow(int16_t* out);

  private:
    struct Column {
        int first, second;
        float weight;
    };
    void readNext();

    ElevationFile* file;
    ElevationHeader header;
    int height;
    int scale;
    int nextY = 0;
    int loaded = -1; // the map row in `upper`
    std::vector<float> lower, upper;
    std::vector<int16_t> samples;
    std::vector<Column> columns;
};
