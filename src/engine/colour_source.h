// Where a plot's free dots take their colours: the classic synthesis's strip
// at the start of each row, and the symmetric synthesis's pixels that no
// link fixes, both ask one colour source for the colour of picture column x
// of row y. The synthesis does not know whether the colours are random dots
// or a texture; each source keeps what it needs from one call to the next
// (the generator's state, the runs of a texture's fills) for one plot.
#pragma once

#include <cstdint>
#include <optional>

struct PlotTexture; // engine/plot_texture.h

// The colour step of a plot: 15 when it draws two colours on a device of
// more (black and bright white), else 1. Asks getmaxcolor only for two.
int16_t plotColourStep(int16_t maxColors);
// The same on a device of `deviceColours` colours, open or not. The random
// dots are colourStep * k for k in 0..maxColors-1, the bars colourStep;
// every other dot of the classic synthesis without a texture is a copy of
// one of them (or, where the shift reaches its own cell, an elevation).
int16_t plotColourStep(int16_t maxColors, int deviceColours);

class ColourSource {
  public:
    ColourSource() = default;
    ColourSource(const ColourSource&) = delete;
    ColourSource& operator=(const ColourSource&) = delete;
    virtual ~ColourSource() = default;
    // The colour (a cell value) of the free dot at column x of picture row
    // y, both from 0. Asked once a free dot, in the synthesis's fixed order:
    // the strip left to right, the symmetric row from its centre outward
    // (its first free dot is the centre).
    virtual int16_t colourAt(int x, int y) = 0;
};

// Random dots: each colour the next randomColour of the seeded generator
// (engine/random_generator.h), whatever the place.
class RandomDots final : public ColourSource {
  public:
    RandomDots(int16_t maxColors, int16_t colourStep) : colours(maxColors), step(colourStep) {}
    int16_t colourAt(int x, int y) override;

  private:
    int16_t colours, step;
};

// A texture's tile at the dot's place, a new fill (fillShift rows further
// down the tile) each time a run of free dots starts and each time a run
// goes on into the next repeat of the tile, so that the tile never repeats
// along a row as it is. The runs are counted apart on either side of the
// row's first free dot (the symmetric row's centre; the strip's first
// column, so that the strip is the tile across from the offset, each repeat
// a new fill), and a free dot continues the run of the one coloured last on
// its side when it is that one's neighbour.
class TextureColours final : public ColourSource {
  public:
    explicit TextureColours(const PlotTexture& tile) : texture(tile) {}
    int16_t colourAt(int x, int y) override;

  private:
    const PlotTexture& texture;
    int row = -1;
    int centre = 0;
    int leftFill = 0, rightFill = 0; // runs started on that side, less one
    int lastLeft = 0, lastRight = 0; // the free dots coloured last there
};

// The colour source of one plot, kept as long as its rows are made: the
// texture's when the plot has one (made ready for the device), else random
// dots.
class PlotColours {
  public:
    PlotColours(int16_t maxColors, int16_t colourStep, const PlotTexture* texture)
        : random(maxColors, colourStep) {
        if (texture) textured.emplace(*texture);
    }
    ColourSource& source() { return textured ? static_cast<ColourSource&>(*textured) : random; }

  private:
    RandomDots random;
    std::optional<TextureColours> textured;
};
