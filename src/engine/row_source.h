// Where the synthesis takes its elevation rows from: a row source hands out
// the rows of one map, top row first, one at a time, as the plot asks for
// them. An elevation file is one (FileRows); the picture decoders are others
// (png_import.h, pcx_import.h: the rows a conversion would have written,
// straight from the picture). A source may also wrap another, reading its
// rows in order and handing out rows of its own (a map resampled to a new
// grid, say), and a synthesis other than plotStereogram's can read any of
// them the same way.
#pragma once

#include <cstdint>

#include "engine/elevation_file.h"

struct RowSource {
    // What the rows are: samples per row, rows, 1- or 2-byte samples and
    // the maximum value (the synthesis scales elevations by it).
    ElevationHeader header = {0, 0, 0, 0};

    RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;
    virtual ~RowSource() = default;

    // Puts the next row's first min(cells, header.width) samples into the
    // row's cells and moves on to the row after it, the rest of the row read
    // and dropped. Past the last row the cells get what readElevationRow
    // gives at the end of a file. False once the source has failed (a
    // damaged picture): the row is not the map's, and neither is any later
    // one.
    virtual bool readRow(int16_t* row, int cells) = 0;

    // Reads and checks whatever the plot did not ask for (the rows below a
    // device's last line, the picture's end): true when every row of the
    // map could be read and the source never failed. A plot that stops
    // early (Esc) need not call it.
    virtual bool finish() { return true; }

    // The row (1 the top one; one past the last for the picture's end) at
    // which the source found its picture damaged, 0 while it found none
    // (or cannot tell where).
    virtual int damagedRow() const { return 0; }
};

// The rows of an open elevation file, positioned after its header: each
// row through readElevationRow. The file stays its owner's.
struct FileRows final : RowSource {
    ElevationFile* file;
    FileRows(ElevationFile* elevationFile, const ElevationHeader& fileHeader)
        : file(elevationFile) {
        header = fileHeader;
    }
    bool readRow(int16_t* row, int cells) override {
        readElevationRow(file, row, header.width, header.dataSize, cells);
        return true;
    }
};
