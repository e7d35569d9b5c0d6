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
    // A true-colour picture's dots of the band, as DisplayPicture's
    // trueColour has them (empty otherwise).
    bool trueColour = false;
    std::vector<uint32_t> trueBand;
    int top = 0;         // the first row still in the band
    bool broken = false; // a row could not be given, or a dot came too late
    PictureRowTaker takeRow;

    const char* name() const override { return "PICTURE"; }
    FrameBuffer& frame() override { return shape; }

    int open(int modeWord) override {
        if (modeWord != 0 || shape.width < 1 || shape.height < 1) return grInvalidMode;
        top = 0;
        broken = false;
        band.assign(static_cast<std::size_t>(bandRows) * shape.width, 0);
        trueBand.assign(trueColour ? band.size() : 0, 0);
        return grOk;
    }

    std::size_t placeOf(int y) const {
        return static_cast<std::size_t>(y % bandRows) * shape.width;
    }
    uint8_t* rowAt(int y) { return band.data() + placeOf(y); }
    void giveTopRow() {
        uint8_t* row = rowAt(top);
        uint32_t* trueRow = trueColour ? trueBand.data() + placeOf(top) : nullptr;
        if (!broken && !takeRow(row, trueRow)) broken = true;
        std::memset(row, 0, static_cast<std::size_t>(shape.width));
        if (trueRow) std::fill_n(trueRow, shape.width, 0u);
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
    bool takesTrueColour() const override { return trueColour; }
    // The colours its PNG gives the dots (pictureDisplayPalette).
    uint32_t rgbOf(uint8_t colour) const override { return vgaDefaultPalette()[colour]; }
    void putRowRgb(int x, int y, const uint32_t* colours, int count) override {
        if (!reach(y)) return;
        uint32_t* dots = trueBand.data() + placeOf(y) + x;
        for (int k = 0; k < count; ++k) dots[k] = trueColourSet | (colours[k] & 0xFFFFFF);
    }
    int close() override {
        while (!broken && top < shape.height) giveTopRow();
        band = {};
        trueBand = {};
        return broken ? grError : grOk;
    }
};

StreamedPicture streamedPicture;

} // namespace

void provideStreamedPictureDriverFile(int width_px, int height_px, int bandRows, bool trueColour,
                                      PictureRowTaker takeRow) {
    streamedPicture.trueColour = trueColour;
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
