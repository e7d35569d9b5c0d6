// What a plot is to make, in one plain value: every front end (the setup
// screen, `mirl plot`, and the commands that make many pictures) builds one,
// and the synthesis takes it as a parameter. It holds only what the user
// chose; what follows from the open device (its colour count and colour
// step, a texture made ready for its colours) the plot works out from it.
#pragma once

#include <cstdint>
#include <optional>

struct TextureTile; // engine/texture_tile.h

// How a row of elevations becomes a row of colours: the classic one-sided
// copy (the setup screen's, and the default) or symmetric links with hidden
// surfaces removed (engine/symmetric_stereogram.h).
enum class PlotAlgorithm : uint8_t { classic, symmetric };

// A length on paper and the unit it was given in (the unit is kept for the
// messages that name a length back).
enum class LengthUnit { mm, cm, in };
struct Length {
    long micrometres = 0;
    LengthUnit unit = LengthUnit::mm;
};

// A picture laid out on paper: its width there, the settings as lengths
// instead of dots, the eye separation the pattern follows, and PostScript's
// dots per inch. Each is optional; the layout's defaults fill the rest.
struct PaperGeometry {
    std::optional<Length> size;
    std::optional<Length> patternLength;
    std::optional<Length> elevationLength;
    std::optional<Length> eyeSeparation;
    std::optional<int> dotsPerInch;
};

struct PlotRecipe {
    PlotAlgorithm algorithm = PlotAlgorithm::classic;
    // In the device's dots (0..8000 as the fields hold them; a plot at a
    // size has them in the printer's dots).
    int patternWidth = 0;
    int maxElevation = 0;
    int maxValue = 1;      // the map's: the elevation drawn at maxElevation
    int16_t maxColors = 2; // 2..256, at most the device's
    int16_t seed = 0;      // the generator's seed, 0..32767
    // The depth turned inside out (each elevation v drawn as maxValue - v),
    // for those who view by crossing their eyes.
    bool crossEyed = false;
    // The tile the pattern is taken from; nullptr: random dots from the
    // seeded generator. It must live as long as the plot.
    const TextureTile* texture = nullptr;
    // Rows the tile moves down at each new fill; none: about a sixteenth of
    // an inch at the device's dots per inch (fillShiftOfOpenDevice).
    std::optional<int> textureFillShift;
    // Laid out on paper at a size or in lengths; nothing: in the device's
    // dots, as the setup screen plots.
    std::optional<PaperGeometry> paper;
    bool landscape = false; // a printer's page turned
};
