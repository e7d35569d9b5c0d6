// Revealing what a stereogram holds: the repeat found from the picture and
// a depth picture that follows the map, for the classic and symmetric
// pictures and for netpbm's pamstereogram.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "engine/plot_texture.h"
#include "engine/stereogram_reveal.h"
#include "platform/graphics/palettes.h"
#include "test_maps.h"

namespace enginetest {
namespace {

using RevealTest = StereogramPictureTest;

// The plotted picture's colour indices made colours (any distinct ones do).
ColourPicture colourPicture(const Grid& picture) {
    ColourPicture colours{picture.width, picture.height, {}};
    for (int index : picture.cells)
        colours.colours.push_back(static_cast<uint32_t>(index) * 0x10305u & 0xFFFFFFu);
    return colours;
}

// netpbm's pamstereogram with the same geometry (near 72, far 90 pixels),
// its grey random dots read back as plain PGM.
ColourPicture pamstereogramPicture(const TestMap& map, uint32_t seed) {
    {
        std::ofstream pgm("map.pgm", std::ios::binary);
        pgm << "P5\n" << mapWidth << " " << mapLength << "\n255\n";
        for (int y = 0; y < mapLength; ++y)
            for (int x = 0; x < mapWidth; ++x) pgm.put(static_cast<char>(map.elevation(x, y)));
    }
    const std::string command =
        "pamstereogram -grayscale -planes=72,90 -randomseed=" + std::to_string(seed) +
        " map.pgm | pamtopnm -plain";
    ColourPicture picture{mapWidth, mapLength, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return picture;
    char magic[3] = {};
    int w = 0, h = 0, maxval = 0;
    if (std::fscanf(pipe, "%2s %d %d %d", magic, &w, &h, &maxval) == 4 &&
        std::string(magic) == "P2" && w == mapWidth && h == mapLength) {
        int grey = 0;
        while (picture.colours.size() < static_cast<std::size_t>(w) * h &&
               std::fscanf(pipe, "%d", &grey) == 1)
            picture.colours.push_back(static_cast<uint32_t>(grey * 255 / maxval) * 0x010101u);
    }
    ::pclose(pipe);
    return picture;
}

// How a revealed depth picture follows a map's elevations over the pixels
// both eyes see, away from the borders where no pair fits.
struct DepthFit {
    double correlation = 0;  // of the greys with the elevations
    double matchedShare = 0; // of those pixels, the share found
    double countedShare = 0; // of those pixels, the share counted
};

// `unmatchedCount`: a pixel that matched nothing counts as the grey 0 it
// shows (a lost slope is a wrong one); otherwise pixels above a tenth of
// the map's height at grey 0 are left out as unmatched.
DepthFit fitToMap(int (*elevation)(int, int), const DepthPicture& depth, bool unmatchedCount,
                  int pattern = patternWidth, int elevationDots = maxElevation) {
    const EyeGeometry eyes{double(pattern), double(elevationDots)};
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, judged = 0, found = 0;
    std::vector<double> z(mapWidth);
    for (int y = 3; y < mapLength - 3; ++y) {
        for (int x = 0; x < mapWidth; ++x) z[x] = double(elevation(x, y)) / maxValue;
        for (int x = pattern / 2 + 3; x < mapWidth - pattern / 2 - 3; ++x) {
            if (!eyes.seenByBoth(z, x)) continue;
            ++judged;
            const std::size_t at = static_cast<std::size_t>(y) * mapWidth + x;
            const int grey = depth.greys[at];
            found += depth.found.empty() ? grey > 0 : depth.found[at];
            if (!unmatchedCount && grey == 0 && elevation(x, y) > maxValue / 10) continue;
            const double a = elevation(x, y), b = grey;
            ++n;
            sx += a, sy += b, sxx += a * a, syy += b * b, sxy += a * b;
        }
    }
    DepthFit fit;
    fit.matchedShare = judged > 0 ? found / judged : 0;
    fit.countedShare = judged > 0 ? n / judged : 0;
    const double cov = sxy / n - sx / n * sy / n;
    const double va = sxx / n - sx / n * sx / n, vb = syy / n - sy / n * sy / n;
    fit.correlation = va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
    return fit;
}

// The correlation of the revealed greys with the map's elevations, the
// unmatched pixels left out, and the share of them matched.
double correlationWithMap(const TestMap& map, const DepthPicture& depth, double* matchedShare) {
    const DepthFit fit = fitToMap(map.elevation, depth, false);
    *matchedShare = fit.countedShare;
    return fit.correlation;
}

TEST_F(RevealTest, RepeatIsFoundFromPicturesOfEveryKind) {
    for (const TestMap& map : testMaps) {
        if (map.elevation == slope) continue; // no background to find the repeat from
        EXPECT_EQ(findPatternWidth(colourPicture(plotMap(map, PlotAlgorithm::symmetric, 4))),
                  patternWidth)
            << map.name << " symmetric";
        EXPECT_EQ(findPatternWidth(colourPicture(plotMap(map, PlotAlgorithm::classic, 4))),
                  patternWidth)
            << map.name << " classic";
        EXPECT_EQ(findPatternWidth(pamstereogramPicture(map, 4)), patternWidth)
            << map.name << " pamstereogram";
    }
}

TEST_F(RevealTest, DepthFollowsTheMapForClassicSymmetricAndPamstereogramPictures) {
    struct Source {
        const char* name;
        double leastCorrelation;
    };
    for (const TestMap& map : testMaps) {
        if (map.elevation == slope) continue; // no background to find the repeat from
        const ColourPicture pictures[] = {
            colourPicture(plotMap(map, PlotAlgorithm::symmetric, 5)),
            colourPicture(plotMap(map, PlotAlgorithm::classic, 5)),
            pamstereogramPicture(map, 5),
        };
        // The classic pictures do not hold thin bars (their decoding is a
        // quarter wrong whatever decodes them): only the others are held to it.
        const bool classicHoldsIt = map.elevation != thinBars;
        const Source sources[] = {
            {"symmetric", 0.95}, {"classic", classicHoldsIt ? 0.9 : 0.0}, {"pamstereogram", 0.95}};
        for (int k = 0; k < 3; ++k) {
            double matched = 0;
            const double r = correlationWithMap(map, revealDepth(pictures[k], 0), &matched);
            std::printf("%-10s %-13s correlation %.3f, %.1f %% matched\n", map.name,
                        sources[k].name, r, 100 * matched);
            EXPECT_GE(r, sources[k].leastCorrelation) << map.name << " " << sources[k].name;
            EXPECT_GE(matched, 0.7) << map.name << " " << sources[k].name;
        }
    }
}

TEST_F(RevealTest, GivenPatternWidthDecodesASlope) {
    const TestMap& map = testMaps[3];
    double matched = 0;
    const double r = correlationWithMap(
        map, revealDepth(colourPicture(plotMap(map, PlotAlgorithm::symmetric, 6)), patternWidth),
        &matched);
    EXPECT_GE(r, 0.95);
    EXPECT_GE(matched, 0.7);
}

TEST_F(RevealTest, NoiseHasNoRepeatAndRevealsNothing) {
    ColourPicture noise{300, 100, {}};
    std::mt19937 random(9);
    for (int k = 0; k < noise.width * noise.height; ++k)
        noise.colours.push_back(random() % 2 ? 0xFFFFFFu : 0u);
    EXPECT_EQ(findPatternWidth(noise), 0);
    const DepthPicture depth = revealDepth(noise, 0);
    EXPECT_EQ(depth.width, 300);
    EXPECT_EQ(depth.height, 100);
    EXPECT_EQ(std::count(depth.greys.begin(), depth.greys.end(), 0), 300 * 100);
    // Too narrow to repeat at all, and empty.
    EXPECT_EQ(findPatternWidth(ColourPicture{10, 3, std::vector<uint32_t>(30, 0)}), 0);
    EXPECT_TRUE(revealDepth(ColourPicture{}, 0).greys.empty());
}

// The plotted picture in the colours a display shows its indices in: black
// and white for two colours, the VGA palette for more.
ColourPicture shownColours(const Grid& picture, int colours) {
    const Palette& palette = colours == 2 ? monochromePalette() : vgaDefaultPalette();
    ColourPicture shown{picture.width, picture.height, {}};
    for (int index : picture.cells)
        shown.colours.push_back(palette[static_cast<std::size_t>(index)]);
    return shown;
}

// A tile like a photograph, as wide as the pattern: soft blobs of many
// colours, neighbours alike, with a little grain.
TextureTile photoTile(uint32_t seed) {
    std::mt19937 random(seed);
    constexpr int side = patternWidth, cell = 9, coarse = side / cell + 2;
    std::vector<uint32_t> knots(coarse * coarse);
    for (uint32_t& knot : knots) knot = random() & 0xFFFFFF;
    const auto channel = [](uint32_t c, int shift) { return double((c >> shift) & 0xFF); };
    TextureTile tile;
    tile.width = tile.height = side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int cx = x / cell, cy = y / cell;
            const double fx = double(x % cell) / cell, fy = double(y % cell) / cell;
            uint32_t colour = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const auto knot = [&](int i, int j) {
                    return channel(knots[static_cast<std::size_t>((cy + j) * coarse + cx + i)],
                                   shift);
                };
                const double v = (knot(0, 0) * (1 - fx) + knot(1, 0) * fx) * (1 - fy) +
                                 (knot(0, 1) * (1 - fx) + knot(1, 1) * fx) * fy +
                                 double(random() % 9) - 4;
                colour |= static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
            }
            tile.pixels.push_back(colour);
        }
    return tile;
}

class RevealQualityTest : public StereogramPictureTest {
  protected:
    // The map plotted with the symmetric synthesis in the tile's colours, on
    // a true-colour display just large enough.
    ColourPicture plotTextured(int (*elevation)(int, int), const TextureTile& tile, uint32_t seed) {
        const int h = mapWidth / 200;
        providePictureDriverFile(mapWidth, mapLength + 4 * h, true);
        int driver = installuserdriver("PICTURE", nullptr), mode = 0;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), grOk);
        plotSettings.maxColors = static_cast<int16_t>(getmaxcolor() + 1);
        writeFile("plot.raw", elevationBytes(mapWidth, mapLength, 1, maxValue,
                                             makeMap(mapWidth, mapLength, elevation)));
        FILE* file = dos::fopen("plot.raw", "rb");
        readElevationHeader(file, &elevationHeader);
        seedGenerator(seed);
        PlotRecipe recipe = settingsRecipe(patternWidth, maxElevation, PlotAlgorithm::symmetric);
        recipe.texture = &tile;
        recipe.textureFillShift = fillShiftRows(96);
        FileRows rows(file, elevationHeader);
        EXPECT_EQ(plotStereogramRows(rows, recipe), 1);
        dos::fclose(file);
        closegraph();
        const DisplayPicture shown = lastDisplayPicture();
        ColourPicture picture{mapWidth, mapLength, {}};
        for (int y = 0; y < mapLength; ++y)
            for (int x = 0; x < mapWidth; ++x)
                picture.colours.push_back(
                    shown.trueColour[static_cast<std::size_t>(y + 4 * h) * mapWidth + x] &
                    0xFFFFFF);
        return picture;
    }
};

// A dome, steps and a ring in 2, 4, 16 and 256 colours and in a texture:
// the colours matched by their distance, every picture reveals about as
// truly as the two-colour one (the pixels that match nothing counted at the
// grey 0 they show, so a lost slope counts against it).
TEST_F(RevealQualityTest, ColourPicturesRevealAsTrueAsTwoColourOnes) {
    const TestMap* maps[] = {&testMaps[4], &testMaps[0], &testMaps[1]};
    for (const TestMap* map : maps) {
        std::vector<std::pair<std::string, ColourPicture>> pictures;
        for (int colours : {2, 4, 16, 256})
            pictures.emplace_back(
                std::to_string(colours) + " colours",
                shownColours(plotMap(*map, PlotAlgorithm::symmetric, 7, patternWidth, maxElevation,
                                     static_cast<int16_t>(colours)),
                             colours));
        pictures.emplace_back("texture", plotTextured(map->elevation, photoTile(7), 7));
        double twoColours = 0;
        for (const auto& [name, picture] : pictures) {
            EXPECT_EQ(findPatternWidth(picture), patternWidth) << map->name << ", " << name;
            const DepthFit fit = fitToMap(map->elevation, revealDepth(picture, 0), true);
            std::printf("%-10s %-10s correlation %.3f, %.1f %% matched\n", map->name, name.c_str(),
                        fit.correlation, 100 * fit.matchedShare);
            if (twoColours == 0) twoColours = fit.correlation;
            EXPECT_GE(fit.correlation, twoColours - 0.02) << map->name << ", " << name;
            EXPECT_GE(fit.correlation, 0.9) << map->name << ", " << name;
        }
    }
}

// Lines 2, 3 and 4 dots wide, up and across, and small text, at the top of
// the map.
int linesAndText(int x, int y) {
    // Upright lines from x = 120, 50 dots apart; lines across from y = 40.
    for (int width = 2; width <= 4; ++width) {
        const int left = 120 + (width - 2) * 50;
        if (y >= 40 && y < 150 && x >= left && x < left + width) return maxValue;
        const int top = 40 + (width - 2) * 40;
        if (x >= 300 && x < 400 && y >= top && y < top + width) return maxValue;
    }
    // "MIRL" in a 5 x 7 font at 2 dots a font dot: strokes 2 dots wide.
    static const char* const glyphs[4][7] = {
        {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"},
        {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."},
        {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"},
        {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"},
    };
    constexpr int scale = 2, textLeft = 150, textTop = 200;
    const int gx = (x - textLeft) / scale, gy = (y - textTop) / scale;
    if (x < textLeft || y < textTop || gy >= 7) return 0;
    const int letter = gx / 7, column = gx % 7;
    if (letter >= 4 || column >= 5) return 0;
    return glyphs[letter][gy][column] == 'X' ? maxValue : 0;
}

// The share of the pixels on lines and text (both eyes seeing them) that
// reveal nearer than halfway, and of the pixels around them that reveal
// farther.
struct DetailFit {
    double lines = 0, background = 0;
};
DetailFit detailFit(const DepthPicture& depth) {
    const EyeGeometry eyes{double(patternWidth), double(maxElevation)};
    double onLine = 0, lineBright = 0, around = 0, aroundDark = 0;
    std::vector<double> z(mapWidth);
    for (int y = 0; y < mapLength; ++y) {
        for (int x = 0; x < mapWidth; ++x) z[x] = double(linesAndText(x, y)) / maxValue;
        for (int x = patternWidth; x < mapWidth - patternWidth; ++x) {
            if (!eyes.seenByBoth(z, x)) continue;
            const int grey = depth.greys[static_cast<std::size_t>(y) * mapWidth + x];
            if (linesAndText(x, y) > 0)
                ++onLine, lineBright += grey >= 128;
            else if (linesAndText(x - 4, y) + linesAndText(x + 4, y) + linesAndText(x, y - 4) +
                         linesAndText(x, y + 4) >
                     0)
                ++around, aroundDark += grey < 128;
        }
    }
    return {lineBright / onLine, aroundDark / around};
}

// Lines of 2 to 4 dots and text with strokes of 2 survive, most of them in
// pictures of colours, a part in two colours.
TEST_F(RevealQualityTest, ThinLinesAndSmallTextSurvive) {
    const TestMap map{"lines and text", linesAndText, 0};
    for (int colours : {2, 16}) {
        const DepthPicture depth =
            revealDepth(shownColours(plotMap(map, PlotAlgorithm::symmetric, 8, patternWidth,
                                             maxElevation, static_cast<int16_t>(colours)),
                                     colours),
                        patternWidth);
        const DetailFit fit = detailFit(depth);
        std::printf("%3d colours: %.1f %% of the lines and text near, %.1f %% around them far\n",
                    colours, 100 * fit.lines, 100 * fit.background);
        // In two colours a pair matches by chance as often as not: only the
        // large window tells a match, and the thinnest lines are lost.
        EXPECT_GE(fit.lines, colours == 2 ? 0.25 : 0.65);
        EXPECT_GE(fit.background, 0.95);
    }
}

// A checkerboard of heights: squares of 40 dots, at the top and at the
// bottom by turns.
int checkerboard(int x, int y) {
    return (x / 40 + y / 40) % 2 == 0 ? maxValue : 0;
}
// A map near the top everywhere: soft bumps between 215 and 255.
int nearTop(int x, int y) {
    return 235 + static_cast<int>(std::lround(20 * std::sin(x / 23.0) * std::cos(y / 17.0)));
}

// The picture as a lossy copy would make it: each dot blurred with its
// neighbours across and grain added to every channel.
ColourPicture blurredAndGrainy(const ColourPicture& picture, uint32_t seed) {
    std::mt19937 random(seed);
    ColourPicture copy = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            uint32_t colour = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const auto at = [&](int dx) {
                    const int cx = std::clamp(x + dx, 0, picture.width - 1);
                    return int(picture.colours[static_cast<std::size_t>(y) * picture.width + cx] >>
                                   shift &
                               0xFF);
                };
                const int blurred = (at(-1) + 2 * at(0) + at(1)) / 4 + int(random() % 41) - 20;
                colour |= static_cast<uint32_t>(std::clamp(blurred, 0, 255)) << shift;
            }
            copy.colours[static_cast<std::size_t>(y) * picture.width + x] = colour;
        }
    return copy;
}

// The repeat found from pictures that misled the most common distance: it
// is the farthest level's and the depth follows the map, or the picture is
// refused as uncertain; never a wrong repeat. A wrong one (twice the
// repeat) makes a depth that does not follow: the measure fails where it
// must.
TEST_F(RevealQualityTest, AutomaticRepeatIsTheFarthestLevelsOrRefused) {
    struct Case {
        const char* name;
        int (*elevation)(int, int);
        int colours;
        bool lossy;
        int fewest, most; // the farthest level present, in dots
    };
    const Case cases[] = {
        {"checkerboard", checkerboard, 2, false, 90, 90},
        {"checkerboard", checkerboard, 16, false, 90, 90},
        {"near the top", nearTop, 2, false, 73, 76},
        {"near the top", nearTop, 16, false, 73, 76},
        {"lossy hemisphere", hemisphere, 2, true, 90, 90},
        {"lossy hemisphere", hemisphere, 16, true, 90, 90},
        {"lossy checkerboard", checkerboard, 16, true, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.colours) + " colours");
        const TestMap map{c.name, c.elevation, 0};
        ColourPicture picture = shownColours(plotMap(map, PlotAlgorithm::symmetric, 9, patternWidth,
                                                     maxElevation, static_cast<int16_t>(c.colours)),
                                             c.colours);
        if (c.lossy) picture = blurredAndGrainy(picture, 9);
        const PictureRepeat repeat = findRepeat(picture);
        std::printf("%-18s %3d colours: repeat %d%s\n", c.name, c.colours, repeat.width,
                    repeat.rival ? (" or " + std::to_string(repeat.rival) + ": refused").c_str()
                                 : "");
        if (repeat.rival != 0) continue;
        EXPECT_GE(repeat.width, c.fewest);
        EXPECT_LE(repeat.width, c.most);
        const DepthFit fit = fitToMap(c.elevation, revealDepth(picture, repeat.width), false);
        EXPECT_GE(fit.correlation, 0.8) << "at the repeat found";
        if (c.elevation == checkerboard && !c.lossy) {
            EXPECT_LT(
                fitToMap(c.elevation, revealDepth(picture, 2 * patternWidth), false).correlation,
                0.5)
                << "at twice the repeat";
        }
    }
}

// A patch of fresh dots pasted on a picture: the pixels whose pairs reach
// into it match nothing; the rest is found. The mask tells the
// patch from the farthest depth, which is black too.
TEST_F(RevealQualityTest, PixelsThatMatchNothingAreToldFromTheFarthest) {
    for (int colours : {2, 16}) {
        SCOPED_TRACE(std::to_string(colours) + " colours");
        ColourPicture picture =
            shownColours(plotMap(testMaps[4], PlotAlgorithm::symmetric, 10, patternWidth,
                                 maxElevation, static_cast<int16_t>(colours)),
                         colours);
        // The patch: 60 x 60 dots of other colours, on the background.
        constexpr int left = 330, top = 20, side = 60;
        std::mt19937 random(10);
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x)
                picture.colours[static_cast<std::size_t>(y) * mapWidth + x] =
                    random() % 2 ? 0x808080u : 0x204060u;
        const DepthPicture depth = revealDepth(picture, patternWidth);
        // The pixels whose pairs at the background's separation reach into
        // the patch (its middle pairs dots either side of it, which match),
        // and those whose pairs stay clear of it.
        double reaching = 0, reachingUnmatched = 0, clear = 0, clearFound = 0;
        const auto inPatch = [&](int x, int margin) {
            return x >= left + margin && x < left + side - margin;
        };
        for (int y = 4; y < mapLength - 4; ++y)
            for (int x = patternWidth; x < mapWidth - patternWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * mapWidth + x;
                const int leftEnd = x - patternWidth / 2, rightEnd = leftEnd + patternWidth;
                const bool rows = y >= top + 4 && y < top + side - 4;
                if (rows && (inPatch(leftEnd, 4) || inPatch(rightEnd, 4)))
                    ++reaching, reachingUnmatched += depth.found[at] == 0;
                const bool near =
                    y >= top - 8 && y < top + side + 8 &&
                    (inPatch(leftEnd, -12) || inPatch(rightEnd, -12) || inPatch(x, -12));
                // Clear of the patch and of the dome's hidden sides.
                const double r = std::hypot(x - mapWidth / 2, y - mapLength / 2);
                if (!near && (r < 100 || r > 160)) ++clear, clearFound += depth.found[at];
            }
        std::printf("%3d colours: %.1f %% of the pixels pairing into the patch unmatched, "
                    "%.1f %% of the rest found\n",
                    colours, 100 * reachingUnmatched / reaching, 100 * clearFound / clear);
        EXPECT_GE(reachingUnmatched / reaching, 0.97);
        EXPECT_GE(clearFound / clear, 0.97);
        // Greys black there as on the background: only `found` tells.
        EXPECT_EQ(depth.greys[static_cast<std::size_t>(top + side / 2) * mapWidth + left - 20], 0);
        EXPECT_EQ(depth.greys[static_cast<std::size_t>(top + side / 2) * mapWidth + 20], 0);
    }
}

} // namespace
} // namespace enginetest
