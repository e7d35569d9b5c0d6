// The texture's preparation for a device.
#include "engine/plot_texture.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/colour_reduction.h"
#include "engine/colour_source.h"
#include "engine/engine_state.h"
#include "engine/random_generator.h"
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

int fillShiftRows(int dotsPerInchDown) {
    return std::max(1, (dotsPerInchDown + fillShiftPerInch / 2) / fillShiftPerInch);
}

int fillShiftOfOpenDevice() {
    constexpr int screenDotsPerInch = 96;
    int across = 0, down = 0;
    getdotsperinch(&across, &down);
    return fillShiftRows(down > 0 ? down : screenDotsPerInch);
}

void prepareTexture(const TextureTile& tile, int16_t maxColors, int fillShift, PlotTexture& texture,
                    bool ditherPalette) {
    texture.width = tile.width;
    texture.height = tile.height;
    texture.fillShift = fillShift;
    texture.trueColours.clear();
    texture.barColour = barColour;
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
        if (ditherPalette) {
            std::vector<DeviceColour> device;
            for (std::size_t k = 0; k < reduced.palette.size(); ++k)
                device.push_back({static_cast<int16_t>(reservedColours + static_cast<int>(k)),
                                  reduced.palette[k]});
            texture.cells = orderedDither(tile.pixels, tile.width, device);
        } else {
            texture.cells = std::move(reduced.indices);
            for (int16_t& cell : texture.cells) cell = static_cast<int16_t>(cell + reservedColours);
        }
    } else {
        const int step = plotColourStep(maxColors);
        std::vector<DeviceColour> device;
        for (int k = 0; k < maxColors; ++k)
            device.push_back({static_cast<int16_t>(step * k), getrgbcolour(step * k)});
        texture.cells = orderedDither(tile.pixels, tile.width, device);
        // A display's fixed colours: the bars in the one that stands out (a
        // printer's bars keep its first ink).
        if (!isPrinter) texture.barColour = contrastingDeviceColour();
    }
    placeTexture(texture);
}

void placeTexture(PlotTexture& texture) {
    texture.offsetX = nextRandom() % texture.width;
    texture.offsetY = nextRandom() % texture.height;
}

void prepareRecipeTexture(const PlotRecipe& recipe, PlotTexture& texture) {
    const bool symmetric = recipe.algorithm == PlotAlgorithm::symmetric;
    const int fillShift = recipe.textureFillShift.value_or(fillShiftOfOpenDevice());
    if (symmetric && recipe.texture->width <= recipe.patternWidth)
        prepareTexture(widenedTile(*recipe.texture, recipe.patternWidth), recipe.maxColors,
                       fillShift, texture, true);
    else
        prepareTexture(*recipe.texture, recipe.maxColors, fillShift, texture, symmetric);
}
