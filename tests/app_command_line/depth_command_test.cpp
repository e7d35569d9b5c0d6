// `mirl depth` and `mirl plot MODEL` as the real program: the depth map a
// 16-bit grey PNG of the size asked; a model (and --text) plotted directly
// gives the very picture its depth map plotted gives; usage errors status
// 2, a hostile model status 1 with one line and no picture, an old picture
// kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_command_line/program_run.h"
#include "depth/sample_shapes.h"
#include "support/scratch_directory.h"

namespace {

using namespace programrun;

// gtest builds a new fixture object for each test, so pot.stl is written afresh before each body
// runs. The tests name files by bare relative names and share them between runs of the program
// within one test.
class DepthCommand : public ::testing::Test {
  protected:
    ScratchDirectory scratch{"mirl-depth-command"};
    void SetUp() override {
        std::string why;
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to blame the
        // program for a model that was not written.
        ASSERT_TRUE(writeBinaryStl("pot.stl", teapotMesh(), why)) << why;
    }
};

// The PNG's width, height, bit depth and colour type from its header.
struct PngHeader {
    // The defaults match no picture wanted here: a zero size, a zero bit depth, and a colour type
    // of -1, because 0 is a real value that means grey.
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = -1;
};
// Reads fixed offsets: 8 signature bytes, then the first chunk's 4-byte length and 4-byte type,
// put the width at 16, the height at 20, the bit depth at 24 and the colour type at 25. The
// signature itself is not compared.
PngHeader headerOf(const std::string& name) {
    const Bytes bytes = readFile(name);
    PngHeader header;
    // Byte 25 is the last one read, so 26 bytes are the least that will do; a shorter file gives
    // the defaults, which fail the checks.
    if (bytes.size() < 26) return header;
    // PNG stores numbers with the high byte first: 00 00 01 2C gives 1 << 8 | 44 = 300. The braces
    // widen a byte before its shift; as a plain int, a byte of 128 or more shifted by 24 would
    // reach the sign bit.
    const auto word = [&](std::size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
               uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    return {word(16), word(20), bytes[24], bytes[25]};
}

TEST_F(DepthCommand, WritesA16BitGreyMapOfTheSizeAsked) {
    // Where a length is given, the width is derived: 2 inches at 150 dots per inch is 300. In the
    // --text row the doubled backslash hands the program a backslash and an n, not a line break.
    const struct {
        std::vector<std::string> arguments;
        uint32_t width, height; // 0: not checked
    } cases[] = {
        {{"depth", "pot.stl", "--width", "300", "--height", "200", "-o", "a.png"}, 300, 200},
        {{"depth", "pot.stl", "--size", "2in", "--dpi", "150", "-o", "a.png"}, 300, 0},
        {{"depth", "pot.stl", "--rotate", "-90,0,0", "--perspective", "40", "--supersample", "1",
          "--height", "120", "-o", "a.png"},
         0,
         120},
        {{"depth", "--text", "Mirl\\n3D", "--font", "DejaVu Serif", "--bevel", "3", "--width",
          "400", "-o", "a.png"},
         400,
         0},
    };
    for (const auto& c : cases) {
        // The rows share one output name, so without this a run that wrote nothing could pass on
        // the picture of the row before.
        std::filesystem::remove("a.png");
        const ProgramRun run = runMirl(c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const PngHeader header = headerOf("a.png");
        EXPECT_EQ(header.bitDepth, 16);
        EXPECT_EQ(header.colourType, 0); // grey
        EXPECT_TRUE(c.width == 0 || header.width == c.width) << header.width;
        EXPECT_TRUE(c.height == 0 || header.height == c.height) << header.height;
        // Catches a zero in the side that a row leaves unchecked.
        EXPECT_GT(header.width * header.height, 0u);
    }
}

// No file between them: the model's rows are the depth picture's, read back.
TEST_F(DepthCommand, PlottingAModelIsPlottingItsDepthMap) {
    // Each row is the source part of a command line, put unchanged into both mirl depth and mirl
    // plot.
    const std::vector<std::vector<std::string>> inputs{
        {"pot.stl"},
        {"pot.stl", "--rotate", "-90,0,30", "--perspective", "30", "--depth-range", "40"},
        {"--text", "HI"},
        {"--text", "HI", "--rotate", "0,25,0"}};
    for (const auto& input : inputs) {
        std::vector<std::string> depth{"depth", "--width", "1024", "-o", "depth.png"};
        // Inserted just behind the command word, giving for example: depth pot.stl --width 1024 -o
        // depth.png.
        depth.insert(depth.begin() + 1, input.begin(), input.end());
        ASSERT_EQ(runMirl(depth).status, 0);
        // Colours and seed are the same in both plots, so the source is the one thing that
        // differs. No width is given here, so the match also ties the direct plot to a map 1024
        // wide.
        std::vector<std::string> direct{"plot", "--colors", "4", "--seed", "9", "-o", "direct.png"};
        direct.insert(direct.begin() + 1, input.begin(), input.end());
        const ProgramRun run = runMirl(direct);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(runMirl({"plot", "depth.png", "--colors", "4", "--seed", "9", "-o", "viaMap.png"})
                      .status,
                  0);
        EXPECT_EQ(readFile("direct.png"), readFile("viaMap.png")) << input[0];
        // Two empty files would compare equal above; this rules that out.
        EXPECT_FALSE(readFile("direct.png").empty());
    }
}

// mirl animate takes models as frames: each rendered as mirl depth renders it.
TEST_F(DepthCommand, AnimateTakesModelsAsFrames) {
    ProgramRun run = runMirl({"animate", "pot.stl", "pot.stl", "-o", "pot.gif"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readText("pot.gif").substr(0, 6), "GIF89a");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program runs. The text stops after two of the vertex's three coordinates.
    std::ofstream("bad.stl") << "solid x\nfacet normal 0 0 0\nouter loop\nvertex 1 2";
    // The good model comes first, so the message has to name the second frame's file.
    run = runMirl({"animate", "pot.stl", "bad.stl", "-o", "bad.gif"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("bad.stl: a vertex's coordinate is not a number"), std::string::npos)
        << run.err;
}

TEST_F(DepthCommand, UsageErrorsAndRefusals) {
    // The text is a fragment looked for in the error output, not the whole line. Status 2 goes
    // with a wrong command line, 1 with a file that cannot be read or is malformed.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* said;
    } cases[] = {
        {{"depth", "-o", "a.png"}, 2, "depth wants a MODEL, a depth picture or --text"},
        {{"depth", "pot.stl"}, 2, "depth wants -o DEPTH.png"},
        {{"depth", "pot.stl", "--text", "A", "-o", "a.png"}, 2, "not both"},
        {{"depth", "pot.stl", "--rotate", "1,2", "-o", "a.png"}, 2, "three angles"},
        {{"depth", "pot.stl", "--perspective", "180", "-o", "a.png"}, 2, "1 to 170"},
        {{"depth", "pot.stl", "--supersample", "9", "-o", "a.png"}, 2, "1 to 8"},
        {{"depth", "pot.stl", "--font", "Serif", "-o", "a.png"}, 2, "--font goes with --text"},
        {{"depth", "pot.stl", "--size", "9m", "-o", "a.png"}, 2, "a length"},
        {{"depth", "missing.stl", "-o", "a.png"}, 1, "cannot read missing.stl"},
        {{"depth", "bad.obj", "-o", "a.png"},
         1,
         "bad.obj: a face's corner 9 is not one of the 3 points at line 4"},
        {{"plot", "bad.obj", "-o", "a.png"}, 1, "bad.obj: a face's corner 9"},
        {{"plot", "--font", "Serif", "-o", "a.png"}, 2, "--font goes with --text"},
        {{"plot", "map.png", "--rotate", "0,0,1", "-o", "a.png"}, 2, "are for a model or --text"},
        {{"--text", "A"}, 2, "--text is an option of mirl plot and mirl depth; the setup screen"},
    };
    std::ofstream("bad.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n";
    // Not a picture at all, just a marker: as no row may write a.png, the word must survive the
    // whole loop.
    std::ofstream("a.png") << "kept";
    for (const auto& c : cases) {
        const ProgramRun run = runMirl(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.said;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // The first line break must be the last character, which means exactly one line. With
        // empty output both sides would be npos and agree, but the check above fails in that case.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(readText("a.png"), "kept") << c.said;
    }
}

} // namespace
