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
    return static_cast<int>((luminanceWeights[0] * (rgb >> 16 & 0xFF) +
                             luminanceWeights[1] * (rgb >> 8 & 0xFF) +
                             luminanceWeights[2] * (rgb & 0xFF)) /
                            luminanceWeightTotal);
}

void setPaletteColour(int colour, uint32_t rgb) {
    setrgbpalette(colour, static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Of the colours 1..count-1 (as rgbOf gives them), the one farthest in
// brightness from colour 0's (white on a black screen).
template <typename RgbOf> int16_t contrastingColour(int count, RgbOf rgbOf) {
    const int background = luminance(rgbOf(0));
    int16_t best = 0;
    int farthest = -1;
    for (int colour = 1; colour < count; ++colour) {
        const int apart = std::abs(luminance(rgbOf(colour)) - background);
        if (apart > farthest) {
            farthest = apart;
            best = static_cast<int16_t>(colour);
        }
    }
    return best;
}

// Of a device's fixed colours, the one that stands out from the background.
int16_t contrastingDeviceColour() {
    return contrastingColour(getmaxcolor() + 1, [](int colour) { return getrgbcolour(colour); });
}

// The tile in true colour at most maxColors: two colours dithered to the
// background and the ink (as a palette device has them); fewer colours than
// a palette's as many as a palette device keeps for the tile; else the
// tile's own, median cut to the table's size beyond it.
void takeTrueColours(const TextureTile& tile, int16_t maxColors, uint32_t background, uint32_t ink,
                     PlotTexture& texture) {
    if (maxColors <= reservedColours) {
        texture.trueColours = {background, ink};
        const std::array<DeviceColour, 2> two = {
            {{0, texture.trueColours[0]}, {1, texture.trueColours[1]}}};
        texture.cells = orderedDither(tile.pixels, tile.width, two);
        return;
    }
    const int table =
        maxColors < fullPaletteColours ? maxColors - reservedColours : largestTrueColourTable;
    ReducedColours reduced = medianCut(tile.pixels, table);
    texture.cells = std::move(reduced.indices);
    texture.trueColours = std::move(reduced.palette);
}

// The size and fill shift first; the offset last, from the generator.
void beginTexture(const TextureTile& tile, int fillShift, PlotTexture& texture) {
    texture.width = tile.width;
    texture.height = tile.height;
    texture.fillShift = fillShift;
    texture.trueColours.clear();
    texture.barColour = barColour;
}
void placeTexture(const TextureTile& tile, PlotTexture& texture) {
    texture.offsetX = nextRandom() % tile.width;
    texture.offsetY = nextRandom() % tile.height;
}

// The symmetric synthesis takes a tile no wider than the pattern widened.
bool widensTile(const PlotRecipe& recipe) {
    return recipe.algorithm == PlotAlgorithm::symmetric &&
           recipe.texture->width <= recipe.patternWidth;
}

} // namespace

int fillShiftRows(int dotsPerInchDown) {
    return std::max(1, (dotsPerInchDown + fillShiftPerInch / 2) / fillShiftPerInch);
}

int fillShiftOfScreen() {
    constexpr int screenDotsPerInch = 96;
    return fillShiftRows(screenDotsPerInch);
}

int fillShiftOfOpenDevice() {
    int across = 0, down = 0;
    getdotsperinch(&across, &down);
    return down > 0 ? fillShiftRows(down) : fillShiftOfScreen();
}

void prepareTexture(const TextureTile& tile, int16_t maxColors, int fillShift, PlotTexture& texture,
                    bool ditherPalette) {
    beginTexture(tile, fillShift, texture);
    // The bars in the colour that stands out from the background.
    const auto contrastingBars = [] {
        const bool darkBackground = luminance(getrgbcolour(0)) < 128;
        setPaletteColour(barColour, darkBackground ? 0xFFFFFF : 0x000000);
    };
    if (takestruecolour()) {
        const int16_t step = plotColourStep(maxColors);
        takeTrueColours(tile, maxColors, getrgbcolour(0), getrgbcolour(step), texture);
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
    placeTexture(tile, texture);
}

void prepareRecipeTexture(const PlotRecipe& recipe, PlotTexture& texture) {
    const bool symmetric = recipe.algorithm == PlotAlgorithm::symmetric;
    const int fillShift = recipe.textureFillShift.value_or(fillShiftOfOpenDevice());
    if (widensTile(recipe))
        prepareTexture(widenedTile(*recipe.texture, recipe.patternWidth), recipe.maxColors,
                       fillShift, texture, true);
    else
        prepareTexture(*recipe.texture, recipe.maxColors, fillShift, texture, symmetric);
}

void prepareTrueColourTexture(const PlotRecipe& recipe, PlotTexture& texture) {
    const int fillShift = recipe.textureFillShift.value_or(fillShiftOfScreen());
    const TextureTile widened =
        widensTile(recipe) ? widenedTile(*recipe.texture, recipe.patternWidth) : TextureTile{};
    const TextureTile& tile = widensTile(recipe) ? widened : *recipe.texture;
    beginTexture(tile, fillShift, texture);
    // The colours of the picture display, which the own-size picture has.
    const uint32_t* shown = pictureDisplayPalette();
    takeTrueColours(tile, recipe.maxColors, shown[0],
                    shown[plotColourStep(recipe.maxColors, fullPaletteColours)], texture);
    texture.barColour =
        contrastingColour(fullPaletteColours, [shown](int colour) { return shown[colour]; });
    placeTexture(tile, texture);
}
