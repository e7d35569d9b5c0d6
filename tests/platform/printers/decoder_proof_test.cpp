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

// pbmtoepson never moves the head with ESC $ nor mixes densities on one
// line, both of which the 9-pin pages do. Bytes put together by hand from
// Epson's command reference (ESC $ n1 n2: the print position n1 + 256 n2
// sixtieths of an inch from the left margin; ESC * 0 at 60, ESC * 1 at
// 120 and ESC * 3 at 240 dots per inch; pins 1/72" apart, the top pin the
// high bit): every dot where the reference puts it.
TEST(EscPDecoderProofByHand, AbsolutePositionsAndDensitiesMixedOnOneLine) {
    using namespace std::string_literals; // the bytes hold zeros
    const std::string bytes = "\x1b@"s +
                              // 10/60": a 60-dpi column with the top pin, one blank
                              "\x1b$\x0a\x00"s + "\x1b*\x00\x02\x00"s + "\x80\x00"s +
                              // back to 5/60": a 120-dpi column with the second pin
                              "\r\x1b$\x05\x00"s + "\x1b*\x01\x01\x00"s + "\x40"s +
                              // 75/60": three 240-dpi columns, the third and last pins
                              "\r\x1b$\x4b\x00"s + "\x1b*\x03\x03\x00"s + "\x20\x00\x01"s;
    const EscPResult decoded = decodeEscP(bytes, 72, 240);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.densities, (std::set<int>{0, 1, 3}));
    Raster expected(303, 8);
    expected.set(40, 0, 1);  // 10/60" is 40/240"
    expected.set(20, 1, 1);  // 5/60"
    expected.set(300, 2, 1); // 75/60"
    expected.set(302, 7, 1); // two columns on
    EXPECT_EQ(firstDifference(expected, decoded.dots), "");
}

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
