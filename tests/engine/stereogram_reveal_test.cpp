// Revealing what a stereogram holds: the repeat found from the picture and
// a depth picture that follows the map, for the classic and symmetric
// pictures and for netpbm's pamstereogram.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "engine/stereogram_reveal.h"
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

// The correlation of the revealed greys with the map's elevations over the
// pixels both eyes see, away from the borders where no pair fits.
double correlationWithMap(const TestMap& map, const DepthPicture& depth, double* matchedShare) {
    const EyeGeometry eyes{patternWidth, maxElevation};
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, judged = 0;
    std::vector<double> z(mapWidth);
    for (int y = 3; y < mapLength - 3; ++y) {
        for (int x = 0; x < mapWidth; ++x) z[x] = double(map.elevation(x, y)) / maxValue;
        for (int x = patternWidth / 2 + 3; x < mapWidth - patternWidth / 2 - 3; ++x) {
            if (!eyes.seenByBoth(z, x)) continue;
            ++judged;
            const int grey = depth.greys[static_cast<std::size_t>(y) * mapWidth + x];
            if (grey == 0 && map.elevation(x, y) > maxValue / 10) continue; // no match
            const double a = map.elevation(x, y), b = grey;
            ++n;
            sx += a, sy += b, sxx += a * a, syy += b * b, sxy += a * b;
        }
    }
    *matchedShare = judged > 0 ? n / judged : 0;
    const double cov = sxy / n - sx / n * sy / n;
    const double va = sxx / n - sx / n * sx / n, vb = syy / n - sy / n * sy / n;
    return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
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

} // namespace
} // namespace enginetest
