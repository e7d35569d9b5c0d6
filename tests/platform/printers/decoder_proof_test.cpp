// The test decoders first prove themselves on bytes that netpbm's own
// encoders made: pbmtoepson (ESC/P bit images at each of its densities)
// and pbmtolj (PCL raster uncompressed, PackBits and delta row). Each must
// give back the picture that was encoded.
#include <gtest/gtest.h>

#include <random>

#include "decoders.h"

namespace printertest {
namespace {

// A picture with the features encoders treat specially: long runs of ink
// and of paper, noise, blank rows at the top, middle and bottom, a dot at
// either edge, and rows that repeat the row above.
// `blankInside` false: blank rows only at the top.
Raster testPicture(int width, int height, unsigned seed, bool blankInside = true) {
    Raster picture(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        if (y < 3) continue; // blank rows
        if (blankInside && (y == height / 2 || y >= height - 2)) continue;
        if (y % 7 == 5) {
            for (int x = 0; x < width; ++x) picture.set(x, y, picture.at(x, y - 1));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            bool ink = false;
            if (x < width / 4)
                ink = (random() & 3) == 0; // noise
            else if (x < width / 2)
                ink = y % 4 < 2; // long runs
            else if (x > width * 3 / 4)
                ink = ((x + y) & 8) != 0;
            picture.set(x, y, ink);
        }
        picture.set(0, y, y % 3 == 0);
        picture.set(width - 1, y, y % 3 == 1);
    }
    return picture;
}

struct EpsonCase {
    const char* protocol;
    int dotsPerInch;
    int density; // the ESC * m pbmtoepson should choose
};

class EscPDecoderProof : public ::testing::TestWithParam<EpsonCase> {};

TEST_P(EscPDecoderProof, GivesBackWhatPbmtoepsonEncoded) {
    const EpsonCase& epson = GetParam();
    const Raster picture = testPicture(203, 45, 7);
    bool ok = false;
    const std::string bytes = runFilter(std::string("pbmtoepson -protocol=") + epson.protocol +
                                            " -dpi=" + std::to_string(epson.dotsPerInch),
                                        writePbm(picture), ok);
    ASSERT_TRUE(ok) << "pbmtoepson failed";
    // pbmtoepson feeds 8/72" a line: its rows are 72 dpi.
    const EscPResult decoded = decodeEscP(bytes, 72);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.density, epson.density);
    EXPECT_EQ(firstDifference(picture, decoded.dots), "");
}

INSTANTIATE_TEST_SUITE_P(Densities, EscPDecoderProof,
                         ::testing::Values(EpsonCase{"escp9", 60, 0}, EpsonCase{"escp9", 72, 5},
                                           EpsonCase{"escp9", 120, 1}, EpsonCase{"escp9", 144, 7},
                                           EpsonCase{"escp9", 240, 3}, EpsonCase{"escp", 60, 0},
                                           EpsonCase{"escp", 120, 1}, EpsonCase{"escp", 240, 3}));

// pbmtolj writes a blank row as an empty row in every compression; in
// compression 3 an empty row is a copy of the seed row, so pictures for the
// delta cases have no blank rows after their first ink.
struct LaserJetCase {
    const char* options;
    int resolution;
    bool blankInside;
};

class PclDecoderProof : public ::testing::TestWithParam<LaserJetCase> {};

TEST_P(PclDecoderProof, GivesBackWhatPbmtoljEncoded) {
    const LaserJetCase& laserJet = GetParam();
    const Raster picture = testPicture(301, 57, 11, laserJet.blankInside);
    bool ok = false;
    const std::string bytes = runFilter(std::string("pbmtolj ") + laserJet.options +
                                            " -resolution=" + std::to_string(laserJet.resolution),
                                        writePbm(picture), ok);
    ASSERT_TRUE(ok) << "pbmtolj failed";
    const PclResult decoded = decodePcl(bytes);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.resolution, laserJet.resolution);
    EXPECT_TRUE(decoded.ended);
    EXPECT_EQ(firstDifference(picture, decoded.dots), "");
}

INSTANTIATE_TEST_SUITE_P(Compressions, PclDecoderProof,
                         ::testing::Values(LaserJetCase{"", 75, true},
                                           LaserJetCase{"-packbits", 150, true},
                                           LaserJetCase{"-delta", 100, false},
                                           LaserJetCase{"-packbits -delta", 300, false}));

TEST(PclDecoderProofMix, DeltaRowsReallyUsed) {
    // The delta proof is only worth something when pbmtolj chose delta rows.
    const Raster picture = testPicture(301, 57, 11, false);
    bool ok = false;
    const std::string bytes = runFilter("pbmtolj -packbits -delta", writePbm(picture), ok);
    ASSERT_TRUE(ok);
    const PclResult decoded = decodePcl(bytes);
    EXPECT_NE(std::find(decoded.compressions.begin(), decoded.compressions.end(), 3),
              decoded.compressions.end());
    EXPECT_NE(std::find(decoded.compressions.begin(), decoded.compressions.end(), 2),
              decoded.compressions.end());
}

} // namespace
} // namespace printertest
