// The picture display streamed: the own-size picture without its frame.
// The synthesis draws the alignment bars first and then the rows top to
// bottom, so a band of rows a little taller than the bars is all that has
// to be held: a row leaves the band, to its taker, once the drawing has
// gone a whole band below it.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/graphics/graphics_driver.h"
#include "platform/graphics/palettes.h"

namespace {

struct StreamedPicture final : GraphicsDriver {
    FrameBuffer shape; // the extent and colour count, no dots
    int bandRows = 1;
    std::vector<uint8_t> band; // row y at (y % bandRows) * width
    int top = 0;               // the first row still in the band
    bool broken = false;       // a row could not be given, or a dot came too late
    PictureRowTaker takeRow;

    const char* name() const override { return "PICTURE"; }
    FrameBuffer& frame() override { return shape; }

    int open(int modeWord) override {
        if (modeWord != 0 || shape.width < 1 || shape.height < 1) return grInvalidMode;
        top = 0;
        broken = false;
        band.assign(static_cast<std::size_t>(bandRows) * shape.width, 0);
        return grOk;
    }

    uint8_t* rowAt(int y) {
        return band.data() + static_cast<std::size_t>(y % bandRows) * shape.width;
    }
    void giveTopRow() {
        uint8_t* row = rowAt(top);
        if (!broken && !takeRow(row)) broken = true;
        std::memset(row, 0, static_cast<std::size_t>(shape.width));
        ++top;
    }
    // Makes room for row y; false when it has left the band already.
    bool reach(int y) {
        if (y < top) broken = true;
        while (!broken && y >= top + bandRows) giveTopRow();
        return !broken;
    }

    void putPixel(int x, int y, uint8_t colour) override {
        if (reach(y)) rowAt(y)[x] = colour;
    }
    void putRow(int x, int y, const uint8_t* colours, int count) override {
        if (reach(y)) std::memcpy(rowAt(y) + x, colours, static_cast<std::size_t>(count));
    }
    int close() override {
        while (!broken && top < shape.height) giveTopRow();
        band = {};
        return broken ? grError : grOk;
    }
};

StreamedPicture streamedPicture;

} // namespace

void provideStreamedPictureDriverFile(int width_px, int height_px, int bandRows,
                                      PictureRowTaker takeRow) {
    streamedPicture.shape.width = width_px;
    streamedPicture.shape.height = height_px;
    streamedPicture.shape.colours = 256;
    streamedPicture.bandRows = std::max(1, std::min(bandRows, height_px));
    streamedPicture.takeRow = std::move(takeRow);
    provideDriverFile(&streamedPicture);
}

const uint32_t* pictureDisplayPalette() {
    return vgaDefaultPalette().data();
}
