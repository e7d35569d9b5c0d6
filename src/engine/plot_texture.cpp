// The texture's preparation for a device, the strip the classic synthesis
// takes from it and the free pixels of the symmetric one.
#include "engine/plot_texture.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/colour_reduction.h"
#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "platform/graphics.h"

namespace {

constexpr int fillShiftPerInch = 16; // a sixteenth of an inch
constexpr int largestTrueColourTable = 32767;
// The colours a palette device keeps for itself: the background and the bars.
constexpr int reservedColours = 2;
constexpr int barColour = 1;
constexpr int fullPaletteColours = 256; // --colors' largest, a texture's default

int luminance(uint32_t rgb) {
    return (299 * static_cast<int>(rgb >> 16 & 0xFF) + 587 * static_cast<int>(rgb >> 8 & 0xFF) +
            114 * static_cast<int>(rgb & 0xFF)) /
           1000;
}

void setPaletteColour(int colour, uint32_t rgb) {
    setrgbpalette(colour, static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// The runs of free pixels of the row being coloured, counted apart on
// either side of the centre: each side is coloured outward from it, and
// its fills follow one another along it.
struct FreeRuns {
    const PlotTexture* texture = nullptr;
    int row = -1;
    int centre = 0;
    int leftFill = 0, rightFill = 0; // runs started on that side, less one
    int lastLeft = 0, lastRight = 0; // the free pixels coloured last there
};
FreeRuns freeRuns;

int16_t textureColourAt(void* context, int16_t x, int16_t y, int16_t, int16_t) {
    FreeRuns& runs = *static_cast<FreeRuns*>(context);
    const PlotTexture& texture = *runs.texture;
    if (y != runs.row) {
        runs.row = y;
        runs.centre = runs.lastLeft = runs.lastRight = x;
        runs.leftFill = runs.rightFill = 0;
        return texture.cellAt(x, y, 0);
    }
    if (x < runs.centre) {
        // A new run, or the run going on into the tile's repeat on the left.
        if (x != runs.lastLeft - 1 || texture.tileColumn(x + 1) == 0) ++runs.leftFill;
        runs.lastLeft = x;
        return texture.cellAt(x, y, runs.leftFill);
    }
    if (x != runs.lastRight + 1 || texture.tileColumn(x) == 0) ++runs.rightFill;
    runs.lastRight = x;
    return texture.cellAt(x, y, runs.rightFill);
}

// Of a device's fixed colours, the one farthest in brightness from the
// background's (white on a black screen).
int16_t contrastingDeviceColour() {
    const int background = luminance(getrgbcolour(0));
    int16_t best = 0;
    int farthest = -1;
    for (int colour = 1; colour <= getmaxcolor(); ++colour) {
        const int apart = std::abs(luminance(getrgbcolour(colour)) - background);
        if (apart > farthest) {
            farthest = apart;
            best = static_cast<int16_t>(colour);
        }
    }
    return best;
}

} // namespace

FreePixelColours textureFreePixelColours(const PlotTexture& texture) {
    freeRuns = FreeRuns{&texture};
    return {textureColourAt, &freeRuns};
}

int fillShiftRows(int dotsPerInchDown) {
    return std::max(1, (dotsPerInchDown + fillShiftPerInch / 2) / fillShiftPerInch);
}

void prepareTexture(const TextureTile& tile, int fillShift, PlotTexture& texture) {
    texture.width = tile.width;
    texture.height = tile.height;
    texture.fillShift = fillShift;
    texture.trueColours.clear();
    texture.barColour = barColour;
    const int maxColors = plotSettings.maxColors;
    // The bars in the colour that stands out from the background.
    const auto contrastingBars = [] {
        const bool darkBackground = luminance(getrgbcolour(0)) < 128;
        setPaletteColour(barColour, darkBackground ? 0xFFFFFF : 0x000000);
    };
    if (takestruecolour()) {
        if (maxColors <= reservedColours) {
            // Two colours, as a palette device has them: the tile dithered
            // to the background and the bars' colour.
            const int16_t step = plotColourStep(static_cast<int16_t>(maxColors));
            texture.trueColours = {getrgbcolour(0), getrgbcolour(step)};
            const std::array<DeviceColour, 2> two = {
                {{0, texture.trueColours[0]}, {1, texture.trueColours[1]}}};
            texture.cells = orderedDither(tile.pixels, tile.width, two);
        } else {
            // Fewer colours than a palette's asked for: as many as a palette
            // device keeps for the tile, else the tile's own.
            const int table = maxColors < fullPaletteColours ? maxColors - reservedColours
                                                             : largestTrueColourTable;
            ReducedColours reduced = medianCut(tile.pixels, table);
            texture.cells = std::move(reduced.indices);
            texture.trueColours = std::move(reduced.palette);
        }
        // A page in true colour keeps its bars as its palette pages print them;
        // a picture's are in its colour that stands out.
        if (isPrinter && hasrgbpalette()) contrastingBars();
        if (!isPrinter) texture.barColour = contrastingDeviceColour();
    } else if (hasrgbpalette() && maxColors > reservedColours) {
        ReducedColours reduced = medianCut(tile.pixels, maxColors - reservedColours);
        contrastingBars();
        for (std::size_t k = 0; k < reduced.palette.size(); ++k)
            setPaletteColour(reservedColours + static_cast<int>(k), reduced.palette[k]);
        texture.cells = std::move(reduced.indices);
        for (int16_t& cell : texture.cells) cell = static_cast<int16_t>(cell + reservedColours);
    } else {
        const int step = plotColourStep(static_cast<int16_t>(maxColors));
        std::vector<DeviceColour> device;
        for (int k = 0; k < maxColors; ++k)
            device.push_back({static_cast<int16_t>(step * k), getrgbcolour(step * k)});
        texture.cells = orderedDither(tile.pixels, tile.width, device);
        // A display's fixed colours: the bars in the one that stands out (a
        // printer's bars keep its first ink).
        if (!isPrinter) texture.barColour = contrastingDeviceColour();
    }
    texture.offsetX = nextRandom() % tile.width;
    texture.offsetY = nextRandom() % tile.height;
}

void fillTextureStrip(const PlotTexture& texture, int y, int16_t* cells, int count) {
    // Tile row by tile row: each repeat of the tile a run of one of its rows.
    int x = 0;
    for (int fill = 0; x < count; ++fill) {
        const int across = fill == 0 ? texture.offsetX : 0;
        const int run = std::min(texture.width - across, count - x);
        const int16_t* tileRow = texture.tileRow(y, fill) + across;
        std::copy(tileRow, tileRow + run, cells + x);
        x += run;
    }
}
