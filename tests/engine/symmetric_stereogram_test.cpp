// The symmetric synthesis: its geometry, its links in the frame, its
// colouring order and seam, and what an independent decoder sees in its
// pictures beside the classic ones.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/colour_source.h"
#include "engine/random_generator.h"
#include "engine/symmetric_stereogram.h"
#include "test_maps.h"

namespace enginetest {
namespace {

class SymmetricStereogramTest : public StereogramPictureTest {
  protected:
    // Decodes the picture and judges it against the map's true separations.
    static DecodeFigures measure(const TestMap& map, const Grid& picture) {
        return decodeMapPicture(picture, map.elevation, maxValue, patternWidth, maxElevation);
    }
};

TEST_F(SymmetricStereogramTest, SeparationKeepsTheSettingsAtTheEndsAndFollowsTheEyesBetween) {
    struct Case {
        int v, maxValue, pattern, elevation, separation;
    };
    const Case cases[] = {
        {0, 255, 90, 18, 90},  {255, 255, 90, 18, 72},       {128, 255, 90, 18, 82},
        {0, 1, 128, 40, 128},  {1, 1, 128, 40, 88},          {300, 255, 90, 18, 72},
        {-5, 255, 90, 18, 90}, {17, 255, 90, 0, 90},         {3, 7, 0, 0, 0},
        {7, 7, 100, 100, 0},   {0, 32767, 8000, 8000, 8000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(symmetricSeparation(c.v, c.maxValue, c.pattern, c.elevation), c.separation)
            << c.v << " of " << c.maxValue << ", pattern " << c.pattern << " elevation "
            << c.elevation;
}

// Every point both eyes see (by the eyes' geometry in floating point, a
// grazing ray seen) has its two dots, half its separation to either side
// (an odd one's extra dot on the left on odd rows), in one colour: no link
// is broken, on slopes neither. The engine's links are chains, each dot
// linked to the next of its colour to the right.
TEST_F(SymmetricStereogramTest, EveryPointBothEyesSeeShowsOneColourAtItsSeparation) {
    const StereoGeometry eyes{patternWidth, maxElevation};
    for (const TestMap& map : testMaps) {
        const Grid picture = plotMap(map, PlotAlgorithm::symmetric, 7);
        RowLinks links;
        std::vector<int16_t> row(mapWidth);
        std::vector<double> z(mapWidth);
        long points = 0, seen = 0;
        for (int y = 0; y < mapLength; ++y) {
            for (int x = 0; x < mapWidth; ++x) {
                row[x] = static_cast<int16_t>(map.elevation(x, y));
                z[x] = double(row[x]) / maxValue;
            }
            linkSymmetricRow(row.data(), mapWidth, static_cast<int16_t>(y), patternWidth,
                             maxElevation, maxValue, links);
            for (int x = 0; x < mapWidth; ++x) {
                if (const int right = links.rightOf[x]; right >= 0) {
                    ASSERT_GT(right, x) << map.name;
                    ASSERT_EQ(links.leftOf[right], x) << map.name << " row " << y;
                    ASSERT_EQ(picture.at(x, y), picture.at(right, y))
                        << map.name << ": " << x << " and " << right << " of row " << y;
                }
                const int s = static_cast<int>(std::floor(eyes.separation(z[x]) + 0.5));
                const int left = x - (s + (s & y & 1)) / 2, right = left + s;
                if (left < 0 || right >= mapWidth) continue;
                ++points;
                if (!eyes.seenByBoth(z, x)) continue;
                ++seen;
                ASSERT_EQ(picture.at(left, y), picture.at(right, y))
                    << map.name << ": the point " << x << " of row " << y << " at " << left
                    << " and " << right;
            }
        }
        // Most points are seen: only what one eye sees is not (most of the
        // gaps between the thin bars).
        EXPECT_GT(seen, points * 2 / 5) << map.name;
    }
}

TEST_F(SymmetricStereogramTest, NoElevationGivesAFlatPictureThatRepeatsEveryPattern) {
    const Grid picture = plotMap(testMaps[1], PlotAlgorithm::symmetric, 3, patternWidth, 0);
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x + patternWidth < mapWidth; ++x)
            ASSERT_EQ(picture.at(x, y), picture.at(x + patternWidth, y)) << x << ", " << y;
}

TEST_F(SymmetricStereogramTest, SameSeedGivesTheSamePictureAndAnotherSeedAnother) {
    const Grid first = plotMap(testMaps[0], PlotAlgorithm::symmetric, 11);
    const Grid again = plotMap(testMaps[0], PlotAlgorithm::symmetric, 11);
    const Grid other = plotMap(testMaps[0], PlotAlgorithm::symmetric, 12);
    EXPECT_EQ(first.cells, again.cells);
    EXPECT_NE(first.cells, other.cells);
}

// The free pixels' colour source: asked once for each pixel no link fixes,
// from the centre of the row outward, and its colours are the picture's.
class RecordingColours final : public ColourSource {
  public:
    std::vector<std::pair<int, int>> calls;
    int16_t colourAt(int x, int y) override {
        calls.push_back({x, y});
        return static_cast<int16_t>((x * 7 + y * 3) % 5 + 1);
    }
};

TEST_F(SymmetricStereogramTest, FreePixelsComeFromTheColourSourceFromTheCentreOutward) {
    RecordingColours recorded;
    Grid picture(mapWidth, mapLength);
    std::vector<int16_t> cells(rowBufferCells);
    for (int y = 0; y < mapLength; ++y) {
        for (int x = 0; x < mapWidth; ++x) cells[x] = static_cast<int16_t>(ring(x, y));
        synthesiseSymmetricRow(cells.data(), mapWidth, static_cast<int16_t>(y), patternWidth,
                               maxElevation, maxValue, recorded);
        for (int x = 0; x < mapWidth; ++x) picture.at(x, y) = cells[x];
    }
    ASSERT_FALSE(recorded.calls.empty());
    const int centre = mapWidth / 2;
    std::size_t k = 0;
    std::vector<int> asked(mapWidth * mapLength, 0);
    for (int y = 0; y < mapLength; ++y) {
        int lastDistance = -1;
        for (; k < recorded.calls.size() && recorded.calls[k].second == y; ++k) {
            const int x = recorded.calls[k].first;
            const int distance = 2 * std::abs(x - centre) - (x < centre ? 1 : 0);
            EXPECT_GT(distance, lastDistance) << "row " << y << " column " << x;
            lastDistance = distance;
            ++asked[y * mapWidth + x];
        }
    }
    EXPECT_EQ(k, recorded.calls.size()) << "rows asked in order";
    // One colour asked for each chain of linked pixels (a pixel alone is a
    // chain too), and the picture shows it.
    RowLinks links;
    std::vector<int16_t> row(mapWidth);
    for (int y = 0; y < mapLength; ++y) {
        for (int x = 0; x < mapWidth; ++x) row[x] = static_cast<int16_t>(ring(x, y));
        linkSymmetricRow(row.data(), mapWidth, static_cast<int16_t>(y), patternWidth, maxElevation,
                         maxValue, links);
        // Less the pixels no link touches beside a linked one nearer the
        // centre: those take its colour.
        int chains = mapWidth, askedInRow = 0;
        for (int x = 0; x < mapWidth; ++x) {
            if (links.rightOf[x] >= 0) --chains;
            const int inner = x < centre ? x + 1 : x - 1;
            const auto linked = [&](int column) {
                return links.leftOf[column] >= 0 || links.rightOf[column] >= 0;
            };
            if (x != centre && !linked(x) && linked(inner)) {
                --chains;
                EXPECT_EQ(picture.at(x, y), picture.at(inner, y)) << x << ", " << y;
            }
            if (asked[y * mapWidth + x] == 0) continue;
            ++askedInRow;
            EXPECT_EQ(picture.at(x, y), (x * 7 + y * 3) % 5 + 1) << x << ", " << y;
        }
        EXPECT_EQ(askedInRow, chains) << "row " << y;
    }
}

// In 16 colours: with two, chance matches of the random dots let a window
// decoder see small false regions on steep slopes (figures in the note).
TEST_F(SymmetricStereogramTest, DecodedPicturesShowNoEchoAndFewWrongPixels) {
    constexpr int16_t colours = 16;
    for (const TestMap& map : testMaps)
        for (uint32_t seed : {1u, 2u, 3u}) {
            const DecodeFigures symmetric =
                measure(map, plotMap(map, PlotAlgorithm::symmetric, seed, patternWidth,
                                     maxElevation, colours));
            const DecodeFigures classic =
                measure(map, plotMap(map, PlotAlgorithm::classic, seed, patternWidth, maxElevation,
                                     colours));
            std::printf("%-10s seed %u: symmetric %5.2f %% wrong, %d echo regions; classic "
                        "%5.2f %% wrong, %d echo regions (%ld pixels judged)\n",
                        map.name, seed, 100 * symmetric.wrongShare(), symmetric.echoRegions,
                        100 * classic.wrongShare(), classic.echoRegions, symmetric.judged);
            EXPECT_EQ(symmetric.echoRegions, 0) << map.name << " seed " << seed;
            // The measure sees what the classic pictures are known for.
            if (map.elevation == ring) {
                EXPECT_GE(classic.echoRegions, 1) << "seed " << seed;
            }
            EXPECT_LE(symmetric.wrongShare(), map.mostWrong) << map.name << " seed " << seed;
        }
}

// Rough ground: every link competes with its neighbours' (a hash of the
// cell, -20..maxValue + 20, so that the clamp is met too).
int roughGround(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % (maxValue + 41)) - 20;
}
// The hill of the engine's benchmark, shrunk to the test maps' size.
int benchHill(int x, int y) {
    const int dx = (x - mapWidth / 2) * 2, dy = (y - mapLength / 2) * 2;
    const int d = (dx * dx + dy * dy) / 1024;
    return d < 255 ? 255 - d : 0;
}
class TileColours final : public ColourSource {
  public:
    TileColours(int16_t maxColors, int16_t colourStep) : colours(maxColors), step(colourStep) {}
    int16_t colourAt(int x, int y) override {
        return static_cast<int16_t>(step * ((x * 5 + (y % 7) * 3) % colours));
    }

  private:
    int16_t colours, step;
};

// The rows' colours stay what they were made as, whatever makes them
// faster: one FNV-1a digest of every row of a map, recorded from the
// synthesis whose links are joined into sets (grazing points linked, no
// link broken), for each case of settings.
TEST_F(SymmetricStereogramTest, RowsStayTheColoursFirstRecorded) {
    struct Case {
        const char* map;
        int (*elevation)(int x, int y);
        int16_t cols, pattern, elevation16, colours;
        uint32_t seed;
        bool tiled;
        uint64_t digest;
        int16_t top = maxValue; // the map's maxValue: its elevations scaled to it
    };
    const Case cases[] = {
        {"steps", steps, 480, 90, 18, 2, 1, false, 0xdea60df3cca0bf19u},
        {"steps", steps, 479, 91, 17, 16, 2, false, 0xae254f77c0f73f7du},
        {"ring", ring, 480, 90, 18, 256, 3, false, 0x1c232b45e54ea3f3u},
        {"ring", ring, 477, 89, 18, 2, 4, true, 0xd9238459b346bd24u},
        {"thin bars", thinBars, 480, 90, 18, 16, 5, false, 0x2a57f62e947c95f1u},
        {"thin bars", thinBars, 480, 90, 0, 2, 6, false, 0x76faa9dac2925076u},
        {"slope", slope, 480, 91, 18, 256, 7, false, 0xfce64d0cd6b53ea6u},
        {"slope", slope, 479, 90, 25, 16, 8, true, 0xd2ea0900a2b8583cu},
        {"hemisphere", hemisphere, 480, 90, 18, 2, 9, false, 0x8dbd22578fa2a421u},
        {"hemisphere", hemisphere, 481, 100, 33, 256, 10, true, 0x2a9c9760572f78b8u},
        {"rough", roughGround, 480, 90, 18, 16, 11, false, 0x69c20c6f3f9e0d3eu},
        {"rough", roughGround, 479, 61, 60, 2, 12, true, 0x1c6a7e9890251908u},
        {"hill", benchHill, 480, 128, 40, 256, 13, false, 0x171838d0cb90efa3u},
        {"hill", benchHill, 480, 127, 41, 2, 14, false, 0xe3477916772bb906u},
        {"hill", benchHill, 480, 0, 0, 16, 15, false, 0x491a36b29f264e3du},
        {"hemisphere", hemisphere, 480, 90, 18, 16, 16, false, 0xf5d4c31ca75a00bau, 1000},
        {"rough", roughGround, 480, 128, 40, 256, 17, true, 0x2be7e715d4ae5816u, 32767},
    };
    std::vector<int16_t> row(rowBufferCells);
    for (const Case& c : cases) {
        seedGenerator(c.seed);
        const int16_t step = c.colours == 2 ? 15 : 1;
        TileColours tiled(c.colours, step);
        RandomDots random(c.colours, step);
        ColourSource& colours = c.tiled ? static_cast<ColourSource&>(tiled) : random;
        uint64_t digest = 14695981039346656037u;
        for (int y = 0; y < mapLength; ++y) {
            std::fill(row.begin(), row.end(), int16_t{0});
            for (int x = 0; x < c.cols; ++x)
                row[x] = static_cast<int16_t>(c.elevation(x, y) * c.top / maxValue);
            synthesiseSymmetricRow(row.data(), c.cols, static_cast<int16_t>(y), c.pattern,
                                   c.elevation16, c.top, colours);
            for (int x = 0; x < c.cols; ++x) {
                digest ^= static_cast<uint16_t>(row[x]);
                digest *= 1099511628211u;
            }
        }
        EXPECT_EQ(digest, c.digest) << c.map << ", " << c.cols << " columns, pattern " << c.pattern
                                    << " elevation " << c.elevation16 << " seed " << c.seed;
    }
}

} // namespace
} // namespace enginetest
