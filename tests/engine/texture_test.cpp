// Textured stereograms: the tile loader, the colour reductions, and plots
// whose pattern comes from a tile, on devices of every kind of colour.
#include <png.h>

#include <map>
#include <set>

#include "engine/colour_reduction.h"
#include "engine/colour_source.h"
#include "engine/plot_texture.h"
#include "engine/random_generator.h"
#include "engine/texture_tile.h"
#include "engine_fixture.h"
#include "stereogram_model.h"
#include "support/png_fixture.h"

namespace enginetest {
namespace {

using pngfixture::PngPicture;

// The linked-pixel cases below use driver 0 to mean the picture display, so each of these three
// must differ from 0, or its case would open the wrong device.
constexpr int svga256 = svga256DriverNumber;
constexpr int svga16 = svga16DriverNumber;
constexpr int herc = hercDriverNumber;

// --- The tile loader ----------------------------------------------------------

struct TileCase {
    const char* name;
    // Braced as width, height, colour type, bit depth, interlace flag, samples and, for palette
    // pictures only, the palette. Samples are in units of the bit depth: 1 is white at depth 1 but
    // almost black at depth 8.
    PngPicture picture;
    std::vector<uint32_t> expected; // 0xRRGGBB, row by row
};

TEST(TextureTileLoader, ReadsEveryColourTypeAsRgb) {
    // Each expected value follows from bringing the samples to 8 bits: grey 200 becomes 0xC8C8C8,
    // a 1-bit 1 becomes 0xFFFFFF, a 16-bit 0xFFFF becomes 0xFF, and palette index 1 becomes its
    // entry 0xFF0000. A pixel with alpha 0 must come out black, whatever colour is stored under it
    // (200, 200, 200 here). The interlaced picture is 9 x 9 so that it spills over one 8 x 8
    // interlace block.
    const std::vector<TileCase> cases = {
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0, 200}}, {0x000000, 0xC8C8C8}},
        {"grey 1", {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {1, 0, 1}}, {0xFFFFFF, 0, 0xFFFFFF}},
        {"grey 16", {1, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0xFFFF}}, {0xFFFFFF}},
        {"palette",
         {2,
          2,
          PNG_COLOR_TYPE_PALETTE,
          2,
          false,
          {0, 1, 2, 1},
          {{10, 20, 30}, {255, 0, 0}, {0, 0, 255}}},
         {0x0A141E, 0xFF0000, 0x0000FF, 0xFF0000}},
        {"rgb 8",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 250, 128, 7}},
         {0x010203, 0xFA8007}},
        {"rgb 16", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xFFFF, 0, 0xFFFF}}, {0xFF00FF}},
        {"rgba, opaque and clear",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {9, 8, 7, 255, 200, 200, 200, 0}},
         {0x090807, 0x000000}},
        {"interlaced grey",
         {9, 9, PNG_COLOR_TYPE_GRAY, 8, true, std::vector<unsigned>(81, 77)},
         std::vector<uint32_t>(81, 0x4D4D4D)},
    };
    ScratchDirectory scratch{"mirl-tile"};
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (scratch.path() / "tile.png").string();
        pngfixture::writePng(path, c.picture);
        // A new tile and reason for each case, so that nothing left by the case before can satisfy
        // the comparisons.
        TextureTile tile;
        std::string why;
        // Stops here on a refusal, printing the loader's reason: the size and pixel checks mean
        // nothing without a loaded tile.
        ASSERT_TRUE(loadTextureTile(path, tile, &why)) << why;
        EXPECT_EQ(tile.width, c.picture.width);
        EXPECT_EQ(tile.height, c.picture.height);
        EXPECT_EQ(tile.pixels, c.expected);
    }
}

TEST(TextureTileLoader, RefusesWhatIsNoPictureWithTheReason) {
    ScratchDirectory scratch{"mirl-tile"};
    const std::string path = (scratch.path() / "tile.png").string();
    // The whole encoding, from which the damaged case keeps 60 bytes. A PNG's signature and header
    // chunk take the first 33 (8 + 25), so the cut file still passes as a PNG and has to fail
    // later, with another reason than plain text gets. The picture must encode to at least 60
    // bytes, or the range would run past the end.
    const std::vector<uint8_t> good = pngfixture::encodePng(
        {40, 40, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<unsigned>(1600, 3)});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "is not a PNG picture"},
        {"cut in its pixels", std::vector<uint8_t>(good.begin(), good.begin() + 60), "damaged"},
        {"empty", {}, "is not a PNG picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.bytes);
        TextureTile tile;
        std::string why;
        EXPECT_FALSE(loadTextureTile(path, tile, &why));
        // The reason starts empty, so finding the phrase proves that the loader wrote it. Only a
        // part of the message is compared, which leaves the path and the rest of the wording free.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    TextureTile tile;
    std::string why;
    // Kept out of the table because the loop writes its file before loading; here no file of that
    // name exists, and the reason must speak of reading, not of the contents.
    EXPECT_FALSE(loadTextureTile((scratch.path() / "none.png").string(), tile, &why));
    EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

// --- The reductions ---------------------------------------------------------------

// A tile of `width` x `height` whose pixel (x, y) is f(x, y).
TextureTile makeTile(int width, int height, const std::function<uint32_t(int, int)>& f) {
    TextureTile tile;
    tile.width = width;
    tile.height = height;
    // Pixels are appended row by row, so (x, y) lands at y * width + x; swapping the loops would
    // transpose the tile.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) tile.pixels.push_back(f(x, y));
    return tile;
}

// Many colours: every red and green level mixed, blue from both.
TextureTile colourfulTile(int width = 64, int height = 48) {
    // At 64 x 48 red reaches 63 * 4 = 252 and green 47 * 5 = 235 without wrapping, so each of the
    // 3072 pixels has a colour of its own. Blue wraps: at x + y = 86 it is 258 & 0xFF = 2. The
    // masks keep a larger tile's channels from spilling into each other.
    return makeTile(width, height, [](int x, int y) {
        return static_cast<uint32_t>((x * 4 & 0xFF) << 16 | (y * 5 & 0xFF) << 8 |
                                     ((x + y) * 3 & 0xFF));
    });
}

// The largest difference in a single channel, not a sum: 0x102030 against 0x132A2F differs by 3,
// 10 and 1 and gives 10. The channels become signed before the subtraction, since unsigned values
// would wrap when b's is larger.
int channelDifference(uint32_t a, uint32_t b) {
    int widest = 0;
    for (int shift : {16, 8, 0})
        widest = std::max(widest, std::abs(static_cast<int>(a >> shift & 0xFF) -
                                           static_cast<int>(b >> shift & 0xFF)));
    return widest;
}

TEST(MedianCut, KeepsAPictureOfFewColoursExactly) {
    const std::vector<uint32_t> pixels{0x102030, 0xFFFFFF, 0x102030, 0, 0xABCDEF, 0};
    // The picture has four distinct colours, so these counts are exactly enough, one more and far
    // more. The palette must stay at four entries in each case, not be padded to the count asked
    // for.
    for (int colours : {4, 5, 256}) {
        const ReducedColours reduced = medianCut(pixels, colours);
        ASSERT_EQ(reduced.palette.size(), 4u);
        // Compared through the indices, so the order of the palette entries is left open.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            EXPECT_EQ(reduced.palette[static_cast<std::size_t>(reduced.indices[k])], pixels[k]);
    }
}

TEST(MedianCut, ReducesToTheGivenCountAndKeepsEqualPixelsEqual) {
    const TextureTile tile = colourfulTile();
    std::set<uint32_t> distinct(tile.pixels.begin(), tile.pixels.end());
    // A precondition for the loop: a picture with fewer than 254 colours could not fill the
    // largest palette asked for below.
    ASSERT_GT(distinct.size(), 1000u);
    for (int colours : {2, 16, 254}) {
        SCOPED_TRACE(colours);
        const ReducedColours reduced = medianCut(tile.pixels, colours);
        EXPECT_EQ(static_cast<int>(reduced.palette.size()), colours);
        std::map<uint32_t, int16_t> indexOf;
        int worst = 0;
        for (std::size_t k = 0; k < tile.pixels.size(); ++k) {
            const int16_t index = reduced.indices[k];
            // The range is asserted before the index is used as a subscript into the palette.
            ASSERT_GE(index, 0);
            ASSERT_LT(index, colours);
            const auto [place, added] = indexOf.emplace(tile.pixels[k], index);
            EXPECT_EQ(place->second, index);
            worst = std::max(worst,
                             channelDifference(tile.pixels[k],
                                               reduced.palette[static_cast<std::size_t>(index)]));
        }
        // Finer palettes come closer: 256 levels in boxes of about the cube root.
        if (colours == 254) {
            EXPECT_LE(worst, 40);
        }
        // The error bounds loosen as the palette shrinks, 40 at 254 colours and 110 at 16; with 2
        // colours no bound is set.
        if (colours == 16) {
            EXPECT_LE(worst, 110);
        }
    }
}

TEST(MedianCut, SplitsTwoClustersIntoTheirMeans) {
    std::vector<uint32_t> pixels;
    // The dark cluster holds greys 0 to 4, ten of each, with mean 2 (0x02); the light one mirrors
    // it at 251 to 255 with mean 253 (0xFD). With 50 pixels on each side, a split at the median
    // falls exactly between them.
    for (int k = 0; k < 50; ++k) pixels.push_back(static_cast<uint32_t>(k % 5) * 0x010101);
    for (int k = 0; k < 50; ++k)
        pixels.push_back(0xFFFFFF - static_cast<uint32_t>(k % 5) * 0x010101);
    const ReducedColours reduced = medianCut(pixels, 2);
    ASSERT_EQ(reduced.palette.size(), 2u);
    // A set, because either cluster may come first in the palette.
    const std::set<uint32_t> palette(reduced.palette.begin(), reduced.palette.end());
    EXPECT_EQ(palette, (std::set<uint32_t>{0x020202, 0xFDFDFD}));
}

// White has index 1 and black 0, so the sum of the dithered indices is the number of white pixels,
// which the grey test below relies on.
const std::vector<DeviceColour> blackAndWhite{{0, 0x000000}, {1, 0xFFFFFF}};

std::vector<DeviceColour> egaColours() {
    std::vector<DeviceColour> colours;
    for (int k = 0; k < 16; ++k)
        colours.push_back({static_cast<int16_t>(k), egaPalette()[static_cast<std::size_t>(k)]});
    return colours;
}

TEST(OrderedDither, KeepsTheDevicesOwnColours) {
    for (const std::vector<DeviceColour>& device : {blackAndWhite, egaColours()}) {
        std::vector<uint32_t> pixels;
        // Eight equal rows, each with a run of eight pixels per device colour, so that every
        // colour meets many positions of the dither matrix and not one threshold only.
        for (int y = 0; y < 8; ++y)
            for (const DeviceColour& colour : device)
                for (int x = 0; x < 8; ++x) pixels.push_back(colour.rgb);
        const int width = 8 * static_cast<int>(device.size());
        const std::vector<int16_t> indices = orderedDither(pixels, width, device);
        // Recovers the colour from the position: with 16 colours the width is 128, so k = 300 is
        // column 300 % 128 = 44, in run 44 / 8 = 5, and must keep the index of device colour 5.
        for (std::size_t k = 0; k < pixels.size(); ++k)
            ASSERT_EQ(indices[k], device[(k % static_cast<std::size_t>(width)) / 8].index) << k;
    }
}

TEST(OrderedDither, MixesAGreyInProportionEvenlyOverThePicture) {
    // Grey 64 of 255: a quarter white over the 64 x 64 matrix, and about
    // that in every 16 x 16 block (blue noise: no clumps, no holes).
    for (uint32_t level : {64u, 128u, 192u}) {
        SCOPED_TRACE(level);
        const std::vector<uint32_t> pixels(64 * 64, level * 0x010101);
        const std::vector<int16_t> indices = orderedDither(pixels, 64, blackAndWhite);
        int white = 0;
        for (int16_t index : indices) white += index;
        // For level 64 the target is 64 * 4096 / 255 = 1028 white pixels out of 4096, give or take
        // 16.
        EXPECT_NEAR(white, static_cast<int>(level * 4096 / 255), 16);
        // The 16 blocks form a 4 x 4 grid: block 6 is in block row 1 and block column 2, so it
        // starts at row 16, column 32. Level 64 should give it 64 white pixels of 256; the
        // tolerance of 12 is relatively wider than for the whole, but still catches clumping that
        // the total would hide.
        for (int block = 0; block < 16; ++block) {
            int blockWhite = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    blockWhite += indices[static_cast<std::size_t>((block / 4 * 16 + y) * 64 +
                                                                   block % 4 * 16 + x)];
            EXPECT_NEAR(blockWhite, static_cast<int>(level * 256 / 255), 12) << block;
        }
    }
}

// --- Plots -----------------------------------------------------------------

// The colour the picture shows at (x, y): its true colour, else its index's
// in the display's palette.
uint32_t shownAt(const DisplayPicture& picture, int x, int y) {
    const std::size_t at = static_cast<std::size_t>(y) * picture.width + x;
    // The pointer is tested first because a display without true colour may have no such plane.
    // The flag bit marks dots that hold a true colour; it is masked off so that colours from
    // either source compare as plain 0xRRGGBB.
    if (picture.trueColour && picture.trueColour[at] & trueColourSet)
        return picture.trueColour[at] & 0xFFFFFF;
    return picture.palette[picture.dots[at]];
}

// A ring of elevation 255 on 0, 160 x 100.
constexpr int mapWidth = 160, mapLength = 100;
std::vector<int> ringMap() {
    return makeMap(mapWidth, mapLength, [](int x, int y) {
        // Squared distances avoid the root. Both bounds are strict, so distances of exactly 15 and
        // 35 stay on the ground, and the ring covers columns 46 to 114 and rows 16 to 84, clear of
        // the map's edges.
        const int dx = x - 80, dy = y - 50;
        const int d2 = dx * dx + dy * dy;
        return d2 > 15 * 15 && d2 < 35 * 35 ? 255 : 0;
    });
}

// Where the plot puts the map's first sample on a device of that size.
struct Origin {
    int x, y;
};
Origin pictureOrigin(const DisplayPicture& picture) {
    // The picture is centred and then moved down by twice width / 200 to leave room for the bars.
    // On a 320 x 200 device this gives x = 80 and y = 50 + 2 * 1 = 52.
    return {(picture.width - mapWidth) / 2,
            (picture.height - mapLength) / 2 + 2 * (picture.width / 200)};
}

// Counts the pixels that break a link: column x (at or past the pattern
// width) must show what column x - P + shift shows, the shift from map
// sample x - P/2.
int brokenLinks(const DisplayPicture& picture, const std::vector<int>& samples, int patternWidth,
                int maxElevation) {
    const Origin origin = pictureOrigin(picture);
    int broken = 0;
    for (int y = 0; y < mapLength; ++y)
        for (int x = patternWidth; x < mapWidth; ++x) {
            // With a pattern width of 40, columns 40 to 159 read samples 20 to 139, so the index
            // stays within its own row.
            const int sample =
                samples[static_cast<std::size_t>(y * mapWidth + x - patternWidth / 2)];
            // Sample 0 gives x - 40 and sample 255 at elevation 13 gives x - 27. The source is
            // never negative, as x starts at the pattern width, and lies left of x while the
            // elevation is below that width.
            const int source = x - patternWidth + sample * maxElevation / 255;
            if (shownAt(picture, origin.x + x, origin.y + y) !=
                shownAt(picture, origin.x + source, origin.y + y))
                ++broken;
        }
    return broken;
}

// A test opens a display, sets plotSettings.maxColors, calls plotTextured, closes the graph and
// only then reads the last picture. The helper neither opens nor closes the display.
class TextureTest : public EngineTest {
  protected:
    // The file written and opened, the generator seeded, the tile made
    // ready for the open device and the stereogram drawn.
    void plotTextured(const TextureTile& tile, const std::vector<int>& samples,
                      int16_t patternWidth, int16_t maxElevation, int16_t seed, int fillShift = 3) {
        writeFile("plot.raw", elevationBytes(mapWidth, mapLength, 1, 255, samples));
        FILE* file = dos::fopen("plot.raw", "rb");
        ASSERT_NE(file, nullptr);
        readElevationHeader(file, &elevationHeader);
        // The tile's offset: the plot's first two draws of the generator.
        seedGenerator(static_cast<uint32_t>(seed));
        texture.offsetX = nextRandom() % tile.width;
        texture.offsetY = nextRandom() % tile.height;
        // The two draws above moved the generator on; without seeding again the plot would take
        // its offsets from the third and fourth draws, and texture would no longer describe the
        // picture.
        seedGenerator(static_cast<uint32_t>(seed));
        PlotRecipe recipe = settingsRecipe(patternWidth, maxElevation);
        recipe.texture = &tile;
        recipe.textureFillShift = fillShift;
        // The rows come from the open file as described by the header read above, so the header
        // must be read first and the file closed only after the plot.
        FileRows rows(file, elevationHeader);
        EXPECT_EQ(plotStereogramRows(rows, recipe), 1);
        dos::fclose(file);
    }
    void openPicture(bool trueColour) {
        providePictureDriverFile(320, 200, trueColour);
        int driver = installuserdriver("PICTURE", nullptr), mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    PlotTexture texture; // the offsets of the tile in the last plot
};

TEST_F(TextureTest, LinkedPixelsAreEqualOnEveryKindOfDisplay) {
    const TextureTile tile = colourfulTile();
    const std::vector<int> ring = ringMap();
    struct Case {
        const char* name;
        int driver, mode; // 0: the picture display
        bool trueColour;
        int16_t colours;
        std::size_t fewestColours; // the picture shows at least this many
    };
    const std::vector<Case> cases = {
        {"true colour", 0, 0, true, 256, 1000},
        {"256, palette from the tile", svga256, 0, false, 256, 150},
        {"256, palette of 40", svga256, 0, false, 40, 25},
        {"256, two colours", svga256, 0, false, 2, 2},
        {"16, dithered", svga16, 0, false, 16, 10},
        {"16, five colours", svga16, 0, false, 5, 4},
        {"2, dithered", herc, 0, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.driver == 0)
            openPicture(c.trueColour);
        else
            openDisplay(c.driver, c.mode);
        // Read after the display is open, since getmaxcolor() depends on the current driver. A
        // device with highest colour 15 limits a request for 256 to 16, while a request for 5
        // stays 5.
        plotSettings.maxColors =
            std::min<int16_t>(c.colours, static_cast<int16_t>(getmaxcolor() + 1));
        plotTextured(tile, ring, 40, 13, 7);
        closegraph();
        const DisplayPicture picture = lastDisplayPicture();
        EXPECT_EQ(brokenLinks(picture, ring, 40, 13), 0);
        // A picture of one single colour would have no broken links either; counting the colours
        // shown proves that the texture really reached the display.
        std::set<uint32_t> colours;
        const Origin origin = pictureOrigin(picture);
        for (int y = 0; y < mapLength; ++y)
            for (int x = 0; x < mapWidth; ++x)
                colours.insert(shownAt(picture, origin.x + x, origin.y + y));
        EXPECT_GE(colours.size(), c.fewestColours);
    }
}

TEST_F(TextureTest, TrueColourPictureShowsTheTileFromTheSeedsOffset) {
    const TextureTile tile = colourfulTile();
    // On flat ground each column copies the one 40 to its left, so column x must show what column
    // x % 40 shows.
    const std::vector<int> flat(mapWidth * mapLength, 0);
    openPicture(true);
    plotSettings.maxColors = 256;
    plotTextured(tile, flat, 40, 13, 1234);
    closegraph();
    const DisplayPicture picture = lastDisplayPicture();
    ASSERT_NE(picture.trueColour, nullptr);
    ModelGenerator generator{1234};
    // The initialisers run from left to right, so x takes the first draw and y the second, as in
    // the plot. The expected row below has no fill-shift term, so the seed must give an offsetX of
    // at most 24: beyond that, offsetX + 39 reaches column 64, where the tile repeats and moves
    // down.
    const int offsetX = generator.next() % tile.width, offsetY = generator.next() % tile.height;
    const Origin origin = pictureOrigin(picture);
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x < mapWidth; ++x)
            ASSERT_EQ(shownAt(picture, origin.x + x, origin.y + y),
                      tile.at((offsetX + x % 40) % tile.width, (offsetY + y) % tile.height))
                << x << "," << y;
}

TEST_F(TextureTest, SeedChoosesThePictureAndTheSameSeedGivesTheSame) {
    const TextureTile tile = colourfulTile();
    const std::vector<int> ring = ringMap();
    std::vector<std::vector<uint8_t>> pictures;
    for (const int16_t seed : {int16_t{5}, int16_t{5}, int16_t{6}}) {
        reset();
        openDisplay(svga16, 0);
        plotSettings.maxColors = 16;
        plotTextured(tile, ring, 40, 13, seed);
        closegraph();
        // The dots are copied out, so that all three pictures can be compared after the loop.
        pictures.emplace_back(lastDisplayFrame().pixels.begin(), lastDisplayFrame().pixels.end());
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_NE(pictures[0], pictures[2]);
}

TEST_F(TextureTest, EachRepeatOfTheTileInTheStripMovesDownByTheFillShift) {
    // A tile narrower than the pattern: the strip holds it more than once.
    const TextureTile tile =
        makeTile(16, 32, [](int x, int y) { return static_cast<uint32_t>(y << 8 | x); });
    const std::vector<int> flat(mapWidth * mapLength, 0);
    openPicture(true);
    plotSettings.maxColors = 256;
    plotTextured(tile, flat, 40, 13, 99, 5);
    closegraph();
    const DisplayPicture picture = lastDisplayPicture();
    const Origin origin = pictureOrigin(picture);
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x < 40; ++x) {
            // With offsetX 10, column 30 is 40 across: fill 40 / 16 = 2, tile column 8, moved down
            // by 10 rows. Each tile cell has a colour made of its own x and y, so a wrong row or
            // column shows. Columns from 40 on are only copies and are not checked.
            const int across = texture.offsetX + x;
            const int fill = across / tile.width;
            ASSERT_EQ(shownAt(picture, origin.x + x, origin.y + y),
                      tile.at(across % tile.width, (texture.offsetY + y + 5 * fill) % tile.height))
                << x << "," << y;
        }
}

// The symmetric synthesis asks for free pixels from the centre outward,
// the two sides in turn. Each side counts its own fills: a new one where a
// run of free pixels starts and where a run goes on into the tile's next
// repeat; each fill takes the tile fillShift rows further down.
TEST(TextureFreePixels, EachSideCountsItsRunsAndTheTilesRepeats) {
    PlotTexture texture;
    texture.width = 10;
    texture.height = 50;
    texture.offsetX = 3;
    texture.offsetY = 4;
    texture.fillShift = 7;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 10; ++x) texture.cells.push_back(static_cast<int16_t>(y * 10 + x));
    // Built once the cells and offsets are complete. It keeps count between calls, so the order of
    // the ask() calls below is part of the test; cell() looks up a given fill directly and serves
    // as the expected value.
    TextureColours colours(texture);
    const auto ask = [&](int16_t x, int16_t y) { return colours.colourAt(x, y); };
    const auto cell = [&](int x, int y, int fill) { return texture.cellAt(x, y, fill); };
    // Row 2, centre 20; tile column (x + 3) % 10, so 0 at 17 and 27.
    EXPECT_EQ(ask(20, 2), cell(20, 2, 0));
    EXPECT_EQ(ask(19, 2), cell(19, 2, 0));
    EXPECT_EQ(ask(21, 2), cell(21, 2, 0));
    EXPECT_EQ(ask(18, 2), cell(18, 2, 0));
    EXPECT_EQ(ask(17, 2), cell(17, 2, 0));
    // The left side's fills go up the tile (fill -1, -2, ...), the right
    // side's down: none on one side is one on the other.
    EXPECT_EQ(ask(16, 2), cell(16, 2, -1)) << "on into the tile's repeat on the left";
    // Guards the check before it: if fills -1 and 1 gave the same cell here, a left side counting
    // in the wrong direction would go unnoticed.
    EXPECT_NE(cell(16, 2, -1), cell(16, 2, 1));
    EXPECT_EQ(ask(23, 2), cell(23, 2, 1)) << "22 was not free: a new run on the right";
    for (int16_t x = 24; x < 27; ++x) EXPECT_EQ(ask(x, 2), cell(x, 2, 1)) << x;
    EXPECT_EQ(ask(27, 2), cell(27, 2, 2)) << "on into the tile's repeat on the right";
    EXPECT_EQ(ask(14, 2), cell(14, 2, -2)) << "15 was not free: the left side's next fill";
    // A new row starts again from its centre.
    EXPECT_EQ(ask(20, 3), cell(20, 3, 0));
    EXPECT_EQ(ask(21, 3), cell(21, 3, 0));
}

TEST_F(TextureTest, PaletteModeKeepsTheBackgroundAndGivesTheBarsWhite) {
    const TextureTile tile = colourfulTile();
    openDisplay(svga256, 0);
    plotSettings.maxColors = 256;
    plotTextured(tile, ringMap(), 40, 13, 3);
    closegraph();
    const DisplayPicture picture = lastDisplayPicture();
    EXPECT_EQ(picture.palette[0], 0x000000u);
    EXPECT_EQ(picture.palette[1], 0xFFFFFFu);
    // 254 is the 256 colours less the background and the bars' white, which is why the tile's
    // palette is expected from entry 2 on.
    const ReducedColours reduced = medianCut(tile.pixels, 254);
    for (std::size_t k = 0; k < reduced.palette.size(); ++k)
        ASSERT_EQ(picture.palette[k + 2], reduced.palette[k]) << k;
    // The bars in colour 1, the picture in the tile's colours only.
    const Origin origin = pictureOrigin(picture);
    // One row above the picture, at column 140: half the pattern width of 40 to the left of column
    // 160.
    EXPECT_EQ(picture.dots[static_cast<std::size_t>(origin.y - 1) * picture.width + 160 - 20], 1);
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x < mapWidth; ++x)
            ASSERT_GE(
                picture.dots[static_cast<std::size_t>(origin.y + y) * picture.width + origin.x + x],
                2);
}

TEST_F(TextureTest, TheSameSettingsWithoutTextureDrawTheRandomDotsAsBefore) {
    const std::vector<int> ring = ringMap();
    openDisplay(svga16, 0);
    plotSettings.maxColors = 16;
    writeFile("plot.raw", elevationBytes(mapWidth, mapLength, 1, 255, ring));
    FILE* file = dos::fopen("plot.raw", "rb");
    ASSERT_NE(file, nullptr);
    readElevationHeader(file, &elevationHeader);
    // Seeded right before the plot with the seed the model gets below; a draw in between would
    // shift the whole sequence of random dots.
    seedGenerator(7);
    plotStereogram(file, mapWidth, mapLength, 1, 40, 13);
    dos::fclose(file);
    closegraph();
    const auto model = modelPicture(ring, mapWidth, mapLength, mapWidth, 40, 13, 255, 16, 1, 7);
    const FrameBuffer& frame = lastDisplayFrame();
    // 80 and 52 are the picture's origin on a 320 x 200 display, the same values pictureOrigin
    // computes.
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x < mapWidth; ++x)
            ASSERT_EQ(frame.at(80 + x, 52 + y),
                      model[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << x << "," << y;
}

} // namespace
} // namespace enginetest
