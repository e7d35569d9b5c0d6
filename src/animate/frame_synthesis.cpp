// The own-size picture's geometry, as the picture display lays it out (see
// ownSizePictureExtent): the display is the map's width and its length plus
// 4h - 1 rows (h = alignmentBarHalf of the width); the map's rows are
// centred on it and moved down by the bars' 2h, so that on the picture,
// which starts at the bars' first row, the bars fill rows 0 to 2h and map
// row i is picture row 2h + i (its first row over the bars' last).
#include "animate/frame_synthesis.h"

#include <algorithm>

#include "engine/colour_source.h"
#include "engine/engine_state.h"
#include "engine/random_generator.h"
#include "engine/row_synthesis.h"
#include "engine/stereogram.h"
#include "platform/graphics.h"

namespace {

constexpr int pictureColours = 256; // the picture display's
constexpr int16_t colourMask = pictureColours - 1;

} // namespace

FrameSynthesis::FrameSynthesis(const PlotRecipe& recipe) : recipe_(recipe), row_(rowBufferCells) {}

AnimationFrame FrameSynthesis::make(const DepthMap& map, int16_t seed) {
    const int width = map.header.width;
    const int length = map.header.length;
    const int h = alignmentBarHalf(width);
    const int barRows = h > 0 ? 2 * h : 0; // the bars' rows above the map's first
    const int height = length + barRows;
    const uint32_t* palette = pictureDisplayPalette();
    const int16_t colourStep = plotColourStep(recipe_.maxColors, pictureColours);

    seedGenerator(static_cast<uint32_t>(seed));
    const bool textured = recipe_.texture != nullptr;
    if (textured) prepareTrueColourTexture(recipe_, texture_);
    PlotColours colours(recipe_.maxColors, colourStep, textured ? &texture_ : nullptr);

    // The background, and the two bars half a pattern either side of the
    // centre, 2h + 1 square.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                   palette[0] & 0xFFFFFF);
    const int centre = width / 2, half = recipe_.patternWidth / 2;
    // A texture's bars in the picture's colour that stands out, as the
    // own-size picture draws them.
    const int16_t barIndex = textured ? texture_.barColour : colourStep;
    const uint32_t barColour = palette[barIndex & colourMask] & 0xFFFFFF;
    for (const int barCentre : {centre - half, centre + half})
        for (int y = 0; y < std::min(barRows, height); ++y)
            for (int x = std::max(0, barCentre - h); x <= std::min(width - 1, barCentre + h); ++x)
                pixels_[static_cast<std::size_t>(y) * width + x] = barColour;

    const RowSynthesis synthesis = rowSynthesisOf(recipe_, recipe_.maxValue, colours.source());
    const int cells = static_cast<int>(row_.size());
    const int cols = std::min(width, cells);
    const int samples = std::min(width, samplesToRead(synthesis, cells));
    // The row buffer as a new run has it: zero, and never cleared between rows.
    std::fill(row_.begin(), row_.end(), int16_t{0});
    for (int i = 0; i < length; ++i) {
        const int16_t* depths = map.samples.data() + static_cast<std::size_t>(i) * width;
        std::copy_n(depths, std::min(width, samplesToRead(synthesis, cells)), row_.data());
        makeStereogramRow(synthesis, row_.data(), cells, samples, cols, i);
        uint32_t* out = pixels_.data() + static_cast<std::size_t>(barRows + i) * width;
        if (textured)
            for (int x = 0; x < cols; ++x)
                out[x] = texture_.trueColourOf(row_[static_cast<std::size_t>(x)]);
        else
            for (int x = 0; x < cols; ++x)
                out[x] = palette[row_[static_cast<std::size_t>(x)] & colourMask] & 0xFFFFFF;
    }
    return AnimationFrame{width, height, pixels_};
}
