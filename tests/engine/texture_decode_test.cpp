// What an independent decoder sees in textured pictures: a tiled texture
// as wide as the pattern, on a ring map, with the symmetric synthesis, with
// and without the fill shift (and the classic synthesis beside them).
#include <cstdio>

#include "depth_decoder.h"
#include "engine/plot_texture.h"
#include "engine/random_generator.h"
#include "engine_fixture.h"
#include "test_maps.h"

namespace enginetest {
namespace {

// A 90 x 90 tile of soft blobs in many colours: neighbours alike, as in a
// photograph, so that chance matches are likelier than in random dots.
TextureTile blobTile(uint32_t seed) {
    TextureTile tile;
    tile.width = tile.height = 90;
    uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>(state >> 16 & 0x7FFF);
    };
    std::vector<uint32_t> coarse(15 * 15);
    for (uint32_t& colour : coarse) colour = static_cast<uint32_t>(next() << 9 ^ next());
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 90; ++x) {
            const uint32_t base = coarse[static_cast<std::size_t>(y / 6 * 15 + x / 6)] & 0xFFFFFF;
            tile.pixels.push_back(base ^ static_cast<uint32_t>(next() & 0x0F0F0F));
        }
    return tile;
}

// A device of ink (1, black) on paper (0, white), as the black-and-white
// printers are.
struct InkDisplay : TestDisplay {
    InkDisplay(const char* name, int across, int down) : TestDisplay(name, across, down, 2) {}
    uint32_t rgbOf(uint8_t colour) const override { return colour == 0 ? 0xFFFFFF : 0x000000; }
};

class TextureDecodeTest : public EngineTest {
  protected:
    // The map plotted with the tile and the algorithm, in true colour or
    // dithered to ink and paper as on a black-and-white printer.
    Grid plotTextured(const TextureTile& tile, PlotAlgorithm algorithm, int fillShift,
                      uint32_t seed, bool inkAndPaper = false) {
        const int h = mapWidth / 200;
        static InkDisplay printer("INKPAPER", mapWidth, mapLength + 4 * h);
        int driver = 0, mode = 0;
        if (inkAndPaper) {
            provideDriverFile(&printer);
            driver = installuserdriver(printer.name(), nullptr);
        } else {
            providePictureDriverFile(mapWidth, mapLength + 4 * h, true);
            driver = installuserdriver("PICTURE", nullptr);
        }
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), grOk);
        plotSettings.maxColors = static_cast<int16_t>(getmaxcolor() + 1);
        const auto samples = makeMap(mapWidth, mapLength, ring);
        writeFile("plot.raw", elevationBytes(mapWidth, mapLength, 1, maxValue, samples));
        FILE* file = dos::fopen("plot.raw", "rb");
        readElevationHeader(file, &elevationHeader);
        seedGenerator(seed);
        PlotRecipe recipe = settingsRecipe(patternWidth, maxElevation, algorithm);
        recipe.texture = &tile;
        recipe.textureFillShift = fillShift;
        FileRows rows(file, elevationHeader);
        EXPECT_EQ(plotStereogramRows(rows, recipe), 1);
        dos::fclose(file);
        closegraph();
        Grid grid(mapWidth, mapLength);
        const DisplayPicture picture = lastDisplayPicture();
        for (int y = 0; y < mapLength; ++y)
            for (int x = 0; x < mapWidth; ++x)
                grid.at(x, y) =
                    inkAndPaper
                        ? static_cast<int>(printer.rgbOf(printer.page.at(x, y + 4 * h)))
                        : static_cast<int>(
                              picture
                                  .trueColour[static_cast<std::size_t>(y + 4 * h) * mapWidth + x]);
        return grid;
    }

    // The picture's cells are colours (0xRRGGBB), ink and paper too.
    static DecodeFigures measure(PlotAlgorithm, const Grid& picture) {
        return decodeMapPicture(picture, ring, maxValue, patternWidth, maxElevation, true);
    }
};

// The fill shift a display gets (a sixteenth of an inch at 96 dots an
// inch) against none: without it the repeats of the tile line up across
// the free runs into false matches.
TEST_F(TextureDecodeTest, FillShiftKeepsATiledTextureFromFalseMatches) {
    const int shift = fillShiftRows(96);
    EXPECT_EQ(shift, 6);
    double shifted = 0, unshifted = 0;
    for (uint32_t seed : {1u, 2u, 3u}) {
        const TextureTile tile = blobTile(seed);
        const DecodeFigures with = measure(
            PlotAlgorithm::symmetric, plotTextured(tile, PlotAlgorithm::symmetric, shift, seed));
        const DecodeFigures without = measure(
            PlotAlgorithm::symmetric, plotTextured(tile, PlotAlgorithm::symmetric, 0, seed));
        const DecodeFigures classic = measure(
            PlotAlgorithm::classic, plotTextured(tile, PlotAlgorithm::classic, shift, seed));
        std::printf("ring, texture seed %u: symmetric with the fill shift %5.2f %% wrong, %d echo "
                    "regions; without %5.2f %%, %d; classic %5.2f %%, %d (%ld judged)\n",
                    seed, 100 * with.wrongShare(), with.echoRegions, 100 * without.wrongShare(),
                    without.echoRegions, 100 * classic.wrongShare(), classic.echoRegions,
                    with.judged);
        // Judged by the centred decoder, one of the seeds keeps one small
        // echo region (the tile's cycle of fills comes round on a row).
        EXPECT_LE(with.echoRegions, 1) << seed;
        EXPECT_LE(with.wrongShare(), 0.01) << seed;
        shifted += with.wrongShare();
        unshifted += without.wrongShare();
    }
    EXPECT_LT(shifted, unshifted);
}

// Dithered to ink and paper, two colours, chance matches are likelier; the
// fill shift still keeps the picture free of echoes.
TEST_F(TextureDecodeTest, FillShiftKeepsADitheredTextureFromFalseMatches) {
    const int shift = fillShiftRows(96);
    for (uint32_t seed : {1u, 2u}) {
        const TextureTile tile = blobTile(seed);
        const DecodeFigures with =
            measure(PlotAlgorithm::symmetric,
                    plotTextured(tile, PlotAlgorithm::symmetric, shift, seed, true));
        const DecodeFigures without = measure(
            PlotAlgorithm::symmetric, plotTextured(tile, PlotAlgorithm::symmetric, 0, seed, true));
        std::printf("ring, ink and paper, texture seed %u: symmetric with the fill shift %5.2f %% "
                    "wrong, %d echo regions; without %5.2f %%, %d\n",
                    seed, 100 * with.wrongShare(), with.echoRegions, 100 * without.wrongShare(),
                    without.echoRegions);
        EXPECT_EQ(with.echoRegions, 0) << seed;
        EXPECT_LE(with.wrongShare(), 0.02) << seed;
    }
}

} // namespace
} // namespace enginetest
