// Arbitrary bytes as the settings of a plot and its elevation file:
//   bytes 0-1 pattern width, 2-3 maximum elevation, 4-5 maximum colours,
//   6-7 seed (little-endian 16-bit, any value), 8 the device (low 3 bits: one
//   of three small ones), the printer flag (bit 3) and the plot at a size
//   (bit 4: the map resampled to 72 x 60 dpi, as wide as the low byte of the
//   seed in half millimetres), the symmetric synthesis (bit 5) and a texture
//   (bit 6: a small tile made from the seed, the colours then 2 to 256 as
//   every front end gives them), 9 the row before which an Esc shows (0: none);
//   the rest is the elevation file, header first.
// The plot must stay inside its buffer and finish whatever the bytes say.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/random_generator.h"
#include "engine/row_source.h"
#include "engine/sized_stereogram.h"
#include "engine/stereogram.h"
#include "engine/texture_tile.h"
#include "fuzz_support.h"
#include "platform/graphics.h"
#include "platform/graphics/graphics_driver.h"
#include "support/graphics_call_log.h"
#include "support/headless.h"
#include "support/sized_display.h"
#include "tui/keyboard.h"

namespace {

// Small devices of their own sizes.
SizedDisplay tiny("FUZZTINY", 40, 30, 2);
SizedDisplay narrow("FUZZNARROW", 150, 100, 16);
SizedDisplay strip("FUZZSTRIP", 320, 12, 256);

// A plot costs the width the header claims times the device's rows (every
// row reads and synthesises that many samples, whatever the file holds):
// claims beyond this test nothing a small one does not.
constexpr int largestClaimedWidth = 1024;
constexpr int64_t largestSizedDots = 1 << 18;

struct Device {
    int driver;
    int mode;
};

int16_t wordAt(const uint8_t* data, int offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(data[offset] | data[offset + 1] << 8));
}

constexpr std::size_t settingsBytes = 10;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    static Device devices[8];
    static bool installed = false;
    if (!installed) {
        installed = true;
        provideDriverFile(&tiny);
        provideDriverFile(&narrow);
        provideDriverFile(&strip);
        const int tinyNumber = installuserdriver(tiny.name(), nullptr);
        const int narrowNumber = installuserdriver(narrow.name(), nullptr);
        const int stripNumber = installuserdriver(strip.name(), nullptr);
        // Small devices only: a plot costs one pass over every pixel.
        const Device table[8] = {
            {tinyNumber, 0},   {narrowNumber, 0}, {stripNumber, 0}, {tinyNumber, 0},
            {narrowNumber, 0}, {tinyNumber, 0},   {stripNumber, 0}, {tinyNumber, 0},
        };
        for (int k = 0; k < 8; ++k) devices[k] = table[k];
    }
    if (size < settingsBytes) return 0;

    const int16_t patternWidth = wordAt(data, 0);
    const int16_t maxElevation = wordAt(data, 2);
    plotSettings.maxColors = wordAt(data, 4);
    const uint16_t seed = static_cast<uint16_t>(wordAt(data, 6));
    Device device = devices[data[8] & 7];
    isPrinter = (data[8] & 8) ? 1 : 0;
    headless::start();
    graphicsCallLog().clear(); // the library's record of calls, kept for tests
    if (data[9] != 0) headless::pushKeyCode(keyEsc, data[9] - 1);

    writeFuzzFile("PLOT.RAW", data + settingsBytes, size - settingsBytes);
    static const std::string name = scratchPath("PLOT.RAW");
    FILE* file = dos::fopen(name.c_str(), "rb");
    if (!file) std::abort();
    elevationHeader = ElevationHeader{0, 0, 0, 0};
    readElevationHeader(file, &elevationHeader);
    if (elevationHeader.width > largestClaimedWidth) {
        dos::fclose(file);
        return 0;
    }

    initgraph(&device.driver, &device.mode, "");
    if (graphresult() != grOk) std::abort();
    seedGenerator(seed);
    PlotRecipe recipe;
    recipe.algorithm = (data[8] & 32) ? PlotAlgorithm::symmetric : PlotAlgorithm::classic;
    recipe.patternWidth = patternWidth;
    recipe.maxElevation = maxElevation;
    recipe.maxValue = elevationHeader.maxValue;
    recipe.maxColors = plotSettings.maxColors;
    recipe.seed = static_cast<int16_t>(seed & 0x7FFF);
    static TextureTile tile;
    if (data[8] & 64) {
        tile.width = 1 + (seed & 15);
        tile.height = 1 + (seed >> 4 & 15);
        tile.pixels.assign(static_cast<std::size_t>(tile.width * tile.height), 0);
        for (std::size_t k = 0; k < tile.pixels.size(); ++k)
            tile.pixels[k] = static_cast<uint32_t>(k * 2654435761u) & 0xFFFFFF;
        recipe.texture = &tile;
        recipe.maxColors = static_cast<int16_t>(std::clamp<int>(recipe.maxColors, 2, 256));
    }
    int16_t result = 0;
    if (data[8] & 16) {
        const SizedGeometry geometry =
            sizedGeometry(elevationHeader.width, elevationHeader.length, ((seed & 0xFF) + 1) * 500,
                          72, 60, getmaxx() + 1, getmaxy() + 1, patternWidth);
        // A sized plot costs its dots, whatever the file holds.
        if (int64_t{geometry.width} * geometry.height > largestSizedDots) {
            closegraph();
            dos::fclose(file);
            return 0;
        }
        FileRows rows(file, elevationHeader);
        result = plotSizedStereogram(rows, geometry, recipe);
    } else if ((data[8] & 96) == 0) {
        result = plotStereogram(file, elevationHeader.width, elevationHeader.length,
                                elevationHeader.dataSize, patternWidth, maxElevation);
    } else {
        FileRows rows(file, elevationHeader);
        result = plotStereogramRows(rows, recipe);
    }
    if (result != 0 && result != 1) std::abort();
    closegraph();
    dos::fclose(file);
    return 0;
}
