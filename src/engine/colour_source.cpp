// The colour step, random dots, and a texture's runs of fills.
#include "engine/colour_source.h"

#include "engine/plot_texture.h"
#include "engine/random_generator.h"
#include "platform/graphics.h"

namespace {
// Colour of the second random colour on a colour device plotting two colours.
constexpr int16_t twoColourBright = 15;
} // namespace

int16_t plotColourStep(int16_t maxColors, int deviceColours) {
    return maxColors == 2 && deviceColours > 2 ? twoColourBright : 1;
}

int16_t plotColourStep(int16_t maxColors) {
    return maxColors == 2 ? plotColourStep(maxColors, getmaxcolor() + 1) : 1;
}

int16_t RandomDots::colourAt(int, int) {
    return randomColour(colours, step);
}

int16_t TextureColours::colourAt(int x, int y) {
    if (y != row) {
        row = y;
        centre = lastLeft = lastRight = x;
        leftFill = rightFill = 0;
        return texture.cellAt(x, y, 0);
    }
    if (x < centre) {
        // A new run, or the run going on into the tile's repeat on the left.
        if (x != lastLeft - 1 || texture.tileColumn(x + 1) == 0) ++leftFill;
        lastLeft = x;
        // The left side's fills go up the tile, the right side's down, so
        // that no fill on one side mirrors one on the other (which would
        // match at twice the distance).
        return texture.cellAt(x, y, -leftFill);
    }
    if (x != lastRight + 1 || texture.tileColumn(x) == 0) ++rightFill;
    lastRight = x;
    return texture.cellAt(x, y, rightFill);
}
