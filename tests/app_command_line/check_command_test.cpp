// `mirl check` as a process: the quality decoder's verdict on the pictures
// `mirl plot` makes of a map (the classic synthesis's echoes fail it, the
// symmetric synthesis passes), its figures, and its one-line refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app_command_line/program_run.h"
#include "support/png_fixture.h"
#include "support/quality_maps.h"
#include "support/scratch_directory.h"

namespace {

using programrun::ProgramRun;
using programrun::runMirl;

// The two verdict tests write a synthetic ring map, plot it to own.png, then check that picture
// against the same map with matching geometry, reading the exit status and the labelled figures in
// the output. The refusal test needs a good map and picture as well, so that each bad argument or
// file is the only thing wrong. Map and picture must both exist before a check says anything about
// quality.
constexpr int mapWidth = 480, mapHeight = 270;

class CheckCommand : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no test can count on files another one
    // wrote.
    ScratchDirectory scratch{"mirl-check"};

    // The ring as a grey PNG, white nearest.
    static void writeRing(const std::string& name, int width = mapWidth, int height = mapHeight) {
        std::vector<unsigned> greys;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                greys.push_back(static_cast<unsigned>(qualitymaps::ring(x, y, width, height)));
        pngfixture::writePng(name, {width, height, PNG_COLOR_TYPE_GRAY, 8, false, greys});
    }
    // Needs MAP.PNG written beforehand, and replaces own.png on each call. A failed plot is
    // recorded but does not stop the check, because ASSERT_EQ cannot be used in a function that
    // returns a value.
    static ProgramRun plotAndCheck(const char* algorithm) {
        const ProgramRun plot =
            runMirl({"plot", "MAP.PNG", "--pattern-width", "90", "--max-elevation", "18",
                     "--algorithm", algorithm, "--seed", "3", "-o", "own.png"});
        EXPECT_EQ(plot.status, 0) << plot.err;
        return runMirl(
            {"check", "own.png", "MAP.PNG", "--pattern-width", "90", "--max-elevation", "18"});
    }
    // The number after `label` in the output, or -1.
    static double figure(const std::string& out, const std::string& label) {
        // Takes the first occurrence of the label. stod then stops at the first character that
        // cannot continue the number, so a unit or further text after it does no harm.
        const std::size_t at = out.find(label);
        return at == std::string::npos ? -1 : std::stod(out.substr(at + label.size()));
    }
};

TEST_F(CheckCommand, TheClassicPicturesEchoesFailAndTheSymmetricPicturePasses) {
    writeRing("MAP.PNG");
    const ProgramRun classic = plotAndCheck("classic");
    // Status 1 also stands for an unreadable file, but such a refusal leaves standard output
    // empty. The figures would then read -1 and fail the lower bounds below.
    EXPECT_EQ(classic.status, 1) << classic.out;
    EXPECT_GE(figure(classic.out, "echo regions: "), 3) << classic.out;
    EXPECT_GE(figure(classic.out, "wrong: "), 2.0) << classic.out;
    const ProgramRun symmetric = plotAndCheck("symmetric");
    EXPECT_EQ(symmetric.status, 0) << symmetric.out;
    EXPECT_EQ(figure(symmetric.out, "echo regions: "), 0) << symmetric.out;
    EXPECT_LT(figure(symmetric.out, "wrong: "), 1.0) << symmetric.out;
    EXPECT_EQ(symmetric.err, "");
    // The ring's two depths, in whole dots; the separations of the geometry.
    EXPECT_EQ(figure(symmetric.out, "depth levels: "), 2) << symmetric.out;
    // 90 dots at 96 dpi are 90 / 96 * 25.4 = 23.8 mm, and the near separation is 90 - 18 = 72.
    EXPECT_NE(symmetric.out.find("separations: 90 dots far (23.8 mm at 96 dpi) to 72.00 near"),
              std::string::npos)
        << symmetric.out;
}

TEST_F(CheckCommand, AnEyeSeparationGivesThePatternAtTheDotsPerInch) {
    writeRing("MAP.PNG");
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--pattern-width", "120", "--max-elevation", "24",
                       "--algorithm", "symmetric", "-o", "own.png"})
                  .status,
              0);
    // 2.5 inches at 96 dpi are 240 dots, and the expected pattern is half of that, 120, the width
    // plotted above. The near separation is 120 - 24 = 96.
    const ProgramRun run = runMirl({"check", "own.png", "MAP.PNG", "--eye-separation", "2.5in",
                                    "--dpi", "96", "--max-elevation", "24"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("separations: 120 dots far (31.8 mm at 96 dpi) to 96.00 near"),
              std::string::npos)
        << run.out;
}

TEST_F(CheckCommand, RefusalsSayWhyInOneLineWithTheirStatus) {
    writeRing("MAP.PNG");
    writeRing("SMALL.PNG", 100, 50);
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--algorithm", "symmetric", "-o", "own.png"}).status, 0);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program runs.
    std::ofstream("TEXT.PNG") << "no picture";
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string line;
    };
    // Status 2 marks arguments refused as given, status 1 files that cannot be used. 8001 is one
    // past the limit, and a width of 60 less an elevation of 60 leaves a near separation of 0.
    const Case cases[] = {
        {{"check"}, 2, "check wants a STEREOGRAM and its DEPTH map"},
        {{"check", "own.png"}, 2, "check wants a STEREOGRAM and its DEPTH map"},
        {{"check", "own.png", "MAP.PNG", "x.png"}, 2, "one too many"},
        {{"check", "own.png", "MAP.PNG", "--pattern-width", "8001"},
         2,
         "--pattern-width wants a number from 0 to 8000, not '8001'"},
        {{"check", "own.png", "MAP.PNG", "--pattern-width", "+90"},
         2,
         "--pattern-width wants a number from 0 to 8000, not '+90'"},
        {{"check", "own.png", "MAP.PNG", "--eye-separation", "far"},
         2,
         "--eye-separation wants a length such as 63.5mm or 2.5in, not 'far'"},
        {{"check", "own.png", "MAP.PNG", "--eye-separation", "2.5in", "--pattern-width", "90"},
         2,
         "--eye-separation and --pattern-width both give the pattern: name one"},
        {{"check", "own.png", "MAP.PNG", "--pattern-width", "60", "--max-elevation", "60"},
         2,
         "leave no depth"},
        {{"check", "NONE.PNG", "MAP.PNG"}, 1, "cannot read NONE.PNG"},
        {{"check", "own.png", "TEXT.PNG"}, 1, "TEXT.PNG is not a PNG picture"},
        {{"check", "own.png", "SMALL.PNG"}, 1, "SMALL.PNG (100 x 50) does not fit own.png"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        const ProgramRun run = runMirl(arguments);
        EXPECT_EQ(run.status, c.status) << arguments.back();
        EXPECT_NE(run.err.find(c.line), std::string::npos) << run.err;
        // The first newline must be the last character. Empty output would pass here, since npos
        // equals 0 - 1 in size_t, so the search for the message above is what rules it out.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(run.out, "") << arguments.back();
    }
    const ProgramRun help = runMirl({"check", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("mirl check STEREOGRAM.png DEPTH.png"), std::string::npos);
    EXPECT_NE(runMirl({"--help"}).out.find("mirl check"), std::string::npos);
}

} // namespace
