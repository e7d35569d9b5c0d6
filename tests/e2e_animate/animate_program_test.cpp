// `mirl animate` run as the program: each format read back by an
// independent reader frame by frame, against the pictures `mirl plot`
// makes of the same maps with the same settings (and the frame's seed);
// the dots of `steady` still where the depth stays; the refusals of frames
// unlike the first, damaged or of no known format, with no output left.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "animate/animation_readers.h"
#include "app_command_line/program_run.h"
#include "platform/printers/raster.h"
#include "support/png_fixture.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;
using namespace programrun;
using animationreaders::Frame;

namespace {

// The size is also written out in a refusal text expected further down ("the first 420 x 100"),
// and the still-row check relies on the square's rows, so changing these numbers means changing
// those places too.
constexpr int mapWidth = 420; // wide enough for alignment bars of 5 x 5
constexpr int mapHeight = 100;
// The test of --frames counts on this: with four frames in each animated file, the fifth and sixth
// frames of a run come from the second file.
constexpr int frameCount = 4;

// Frame k of a square that moves right and nearer, on a flat ground.
pngfixture::PngPicture movingSquare(int k, int bitDepth = 8) {
    // Samples go in row by row. The square covers rows 40 to 69 and 50 columns, shifted by 6 a
    // frame, and its value falls by 20 a frame: at 8 bits, frame 0 holds 200 in columns 50 to 99
    // and frame 3 holds 140 in columns 68 to 117.
    std::vector<unsigned> values;
    const unsigned top = bitDepth == 16 ? 50000u : 200u;
    for (int y = 0; y < mapHeight; ++y)
        for (int x = 0; x < mapWidth; ++x) {
            const bool inside = y >= 40 && y < 70 && x >= 50 + 6 * k && x < 100 + 6 * k;
            values.push_back(inside ? top - 20u * static_cast<unsigned>(k) : 0u);
        }
    return {mapWidth, mapHeight, PNG_COLOR_TYPE_GRAY, bitDepth, false, values};
}

// Must stay in step with the pattern "depth%d.png" that the tests give to `mirl animate` and to
// FFmpeg.
std::string mapName(int k) {
    return "depth" + std::to_string(k) + ".png";
}

// A PNM picture from netpbm's readers as 0xRRGGBB dots.
Frame pnmFrame(const std::string& command, int& width, int& height) {
    // The two filters appended to the command bring grey and bitmap pictures to colour with
    // samples up to 255, so frames from different decoders compare dot for dot. A failed pipeline
    // gives an empty frame, while width and height are set in either case.
    bool ok = false;
    const printertest::Raster raster = printertest::readPnm(
        printertest::runFilter(command + " | ppmtoppm | pamdepth 255", "", ok));
    width = raster.width;
    height = raster.height;
    return ok ? raster.dots : Frame{};
}

// The picture `mirl plot` makes, read by netpbm.
Frame plotted(const std::string& map, const std::vector<std::string>& settings, int seed,
              int& width, int& height) {
    // The settings go before --seed, and the output has one fixed name, so calls must follow one
    // another and not overlap.
    std::vector<std::string> arguments{"plot", map, "-o", "plotted.png"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), {"--seed", std::to_string(seed)});
    const ProgramRun run = runMirl(arguments);
    // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value and so cannot stand
    // in a function that returns a frame.
    EXPECT_EQ(run.status, 0) << run.err;
    const Frame frame = pnmFrame("pngtopnm plotted.png", width, height);
    // Removed after reading, so that a later plot that fails cannot be answered with this picture.
    fs::remove("plotted.png");
    return frame;
}

// Each format with the reader that reads it back.
struct FormatCase {
    const char* output;
    // One signature serves all readers, and each leaves out what it does not need: FFmpeg is given
    // the picture size, the netpbm and WebP readers the number of frames to ask for.
    std::vector<Frame> (*read)(const std::string& path, int width, int height, int frames);
};

// An animated PNG shares its extension with still pictures, so its format is named to FFmpeg. The
// expected frame count is ignored here, which leaves the caller's size check to find missing or
// additional frames.
std::vector<Frame> readWithFfmpeg(const std::string& path, int width, int height, int) {
    return animationreaders::ffmpegFrames(path, width, height,
                                          path.ends_with(".png") ? "apng" : "");
}
// giftopnm numbers a GIF's images from 1. The list gets an entry for each frame asked for, so a
// frame that cannot be read shows up as an empty one, not as a shorter list.
std::vector<Frame> readWithGiftopnm(const std::string& path, int, int, int frames) {
    std::vector<Frame> read;
    for (int k = 1; k <= frames; ++k) {
        int width = 0, height = 0;
        read.push_back(pnmFrame(
            "giftopnm -image=" + std::to_string(k) + " " + path + " 2>/dev/null", width, height));
    }
    return read;
}
// Two steps for each frame, counted from 1: webpmux takes the frame out into a WebP file of its
// own, and dwebp decodes that to a PPM on standard output. The braces make both one command in
// front of the pipe that pnmFrame appends.
std::vector<Frame> readWithDwebp(const std::string& path, int, int, int frames) {
    std::vector<Frame> read;
    for (int k = 1; k <= frames; ++k) {
        int width = 0, height = 0;
        read.push_back(pnmFrame("{ webpmux -get frame " + std::to_string(k) + " " + path +
                                    " -o frame.webp >/dev/null 2>&1 && dwebp -quiet frame.webp "
                                    "-ppm -o -; }",
                                width, height));
        // Otherwise the next round could find this frame's file still there.
        fs::remove("frame.webp");
    }
    return read;
}

// The video files are held to the same exact comparison as the picture formats, so the dots must
// come through their encoding unchanged.
const FormatCase formatCases[] = {
    {"out.png", readWithFfmpeg}, {"out.gif", readWithGiftopnm}, {"out.webp", readWithDwebp},
    {"out.mkv", readWithFfmpeg}, {"out.mp4", readWithFfmpeg},
};

// mirl plot's settings, and how the seed goes from frame to frame.
struct SettingsCase {
    const char* name;
    // Passed word for word to both `mirl plot` and `mirl animate`, so only options that both
    // commands take can stand here.
    std::vector<std::string> settings;
    // True runs with --dots fresh and expects frame k to be plotted with seed + k; false runs with
    // --dots steady and expects one seed for all frames.
    bool fresh;
};

// A texture case must have "--texture" as its first setting: the format test looks at that place
// to tell which pictures have too many colours for an exact GIF.
std::vector<SettingsCase> settingsCases() {
    const std::string tile = std::string(MIRL_TEXTURE_SAMPLES) + "/tile.png";
    return {
        {"classic", {}, false},
        {"symmetric", {"--algorithm", "symmetric", "--colors", "4"}, false},
        {"fresh cross-eyed",
         {"--cross-eyed", "--pattern-width", "30", "--max-elevation", "9"},
         true},
        {"texture", {"--texture", tile, "--pattern-width", "64", "--max-elevation", "16"}, false},
        {"symmetric texture",
         {"--texture", tile, "--algorithm", "symmetric", "--pattern-width", "64", "--max-elevation",
          "16"},
         true},
    };
}

class AnimateProgram : public testing::Test {
  protected:
    // The maps are written under relative names. The scratch directory is a member and so is made
    // before SetUp runs, which puts them inside it.
    void SetUp() override {
        for (int k = 0; k < frameCount; ++k) pngfixture::writePng(mapName(k), movingSquare(k));
    }
    std::vector<std::string> filesHere() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename());
        // A directory is listed in no fixed order; sorted, two listings can be compared directly.
        std::sort(names.begin(), names.end());
        return names;
    }
    ScratchDirectory scratch{"mirl-animate"};
};

TEST_F(AnimateProgram, EveryFormatReadsBackAsMirlPlotsPictures) {
    constexpr int seed = 41;
    for (const SettingsCase& settings : settingsCases()) {
        SCOPED_TRACE(settings.name);
        std::vector<Frame> expected;
        int width = 0, height = 0;
        // With seed 41, a fresh case expects plots of seeds 41, 42, 43 and 44, a steady case four
        // plots of seed 41. Width and height keep the values of the last plot, as the frames share
        // one size.
        for (int k = 0; k < frameCount; ++k)
            expected.push_back(plotted(mapName(k), settings.settings,
                                       settings.fresh ? seed + k : seed, width, height));
        // The size is handed to the FFmpeg reader below, so there is no point in going on without
        // it.
        ASSERT_GT(width, 0);
        // Texture pictures have more colours than a GIF holds.
        const bool manyColours =
            settings.settings.size() > 1 && settings.settings[0] == "--texture";
        for (const FormatCase& format : formatCases) {
            SCOPED_TRACE(format.output);
            std::vector<std::string> arguments{
                "animate", "depth%d.png",        "-o",     format.output,
                "--seed",  std::to_string(seed), "--dots", settings.fresh ? "fresh" : "steady"};
            arguments.insert(arguments.end(), settings.settings.begin(), settings.settings.end());
            const ProgramRun run = runMirl(arguments);
            ASSERT_EQ(run.status, 0) << run.err;
            // A successful run must also be silent on the error stream.
            EXPECT_EQ(run.err, "");
            const std::vector<Frame> read = format.read(format.output, width, height, frameCount);
            ASSERT_EQ(read.size(), expected.size());
            // Only the dots are left uncompared for this pair; the run's status, its silence and
            // the number of frames have been checked by now.
            if (manyColours && std::string(format.output).ends_with(".gif")) continue;
            for (int k = 0; k < frameCount; ++k)
                EXPECT_TRUE(read[k] == expected[k]) << "frame " << k + 1 << " differs";
            fs::remove(format.output);
        }
    }
}

// A frame's depth with --smooth 1 is the mean of its map and its
// neighbours': the picture mirl plot makes of that mean.
TEST_F(AnimateProgram, SmoothedFramesArePlotsOfTheMeanDepth) {
    // All maps are kept in memory, as each mean needs the neighbours on both sides.
    std::vector<std::vector<unsigned>> maps;
    for (int k = 0; k < frameCount; ++k) maps.push_back(movingSquare(k).values);
    for (int k = 0; k < frameCount; ++k) {
        // The window is cut off at the ends: frame 0 averages maps 0 and 1, frame 1 maps 0 to 2,
        // frame 3 maps 2 and 3.
        const int first = std::max(0, k - 1), last = std::min(frameCount - 1, k + 1);
        // Taken for its size and format; the loop overwrites each value.
        pngfixture::PngPicture mean = movingSquare(k);
        for (std::size_t i = 0; i < mean.values.size(); ++i) {
            unsigned sum = 0;
            for (int m = first; m <= last; ++m) sum += maps[m][i];
            const unsigned count = static_cast<unsigned>(last - first + 1);
            // Half the count is added first, so the division rounds to the nearest. In frame 1,
            // column 52 of the square's rows holds 200, 0 and 0, giving (200 + 1) / 3 = 67, where
            // plain division would give 66.
            mean.values[i] = (sum + count / 2) / count;
        }
        pngfixture::writePng("mean" + std::to_string(k) + ".png", mean);
    }
    // No seed is given here, while the expected plots ask for seed 0, so the test also ties
    // animate's default to 0.
    const ProgramRun run = runMirl({"animate", "depth%d.png", "--smooth", "1", "-o", "s.mkv"});
    ASSERT_EQ(run.status, 0) << run.err;
    int width = 0, height = 0;
    std::vector<Frame> expected;
    for (int k = 0; k < frameCount; ++k)
        expected.push_back(plotted("mean" + std::to_string(k) + ".png", {}, 0, width, height));
    const std::vector<Frame> read = animationreaders::ffmpegFrames("s.mkv", width, height);
    ASSERT_EQ(read.size(), expected.size());
    for (int k = 0; k < frameCount; ++k) EXPECT_TRUE(read[k] == expected[k]) << "frame " << k + 1;
}

// An animated PNG or GIF of the same depth maps (made by FFmpeg) gives the
// same frames as the maps one by one; a damaged one is refused by name.
TEST_F(AnimateProgram, AnimatedPicturesGiveTheirFrames) {
    const std::string ffmpeg = std::string(MIRL_FFMPEG) + " -v error -framerate 5 -i depth%d.png ";
    ASSERT_EQ(std::system((ffmpeg + "-plays 0 -f apng maps.apng").c_str()), 0);
    // The grey pixel format is asked for by name because the samples are depths: a level changed
    // on the way into the GIF would change the dots.
    ASSERT_EQ(std::system((ffmpeg + "-pix_fmt gray -f gif maps.gif").c_str()), 0);
    const ProgramRun reference = runMirl({"animate", "depth%d.png", "-o", "ref.mkv"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    int width = 0, height = 0;
    // Called only for the width and height it sets, which the raw frames need to be cut apart; the
    // picture itself is dropped.
    plotted(mapName(0), {}, 0, width, height);
    const std::vector<Frame> expected = animationreaders::ffmpegFrames("ref.mkv", width, height);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(frameCount));
    for (const char* animation : {"maps.apng", "maps.gif"}) {
        const ProgramRun run = runMirl({"animate", animation, "-o", "out.mkv"});
        ASSERT_EQ(run.status, 0) << animation << ": " << run.err;
        EXPECT_TRUE(animationreaders::ffmpegFrames("out.mkv", width, height) == expected)
            << animation;
    }
    // --frames: the first N, across the files.
    const ProgramRun firstFew =
        runMirl({"animate", "maps.gif", "maps.apng", "--frames", "6", "-o", "few.mkv"});
    ASSERT_EQ(firstFew.status, 0) << firstFew.err;
    // Four frames come from maps.gif and two from maps.apng, so frames 5 and 6 must repeat the
    // first two. This shows that the limit counts over the whole list and not for each file.
    const std::vector<Frame> few = animationreaders::ffmpegFrames("few.mkv", width, height);
    ASSERT_EQ(few.size(), 6u);
    EXPECT_TRUE(few[4] == expected[0] && few[5] == expected[1]);
    const Bytes whole = readFile("maps.gif");
    // The stream is a temporary, closed at the end of this statement, so the half file is fully on
    // disk before the program reads it.
    std::ofstream("cut.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<long>(whole.size() / 2));
    const ProgramRun cut = runMirl({"animate", "cut.gif", "depth0.png", "-o", "cut.mkv"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("cut.gif"), std::string::npos) << cut.err;
    EXPECT_FALSE(fs::exists("cut.mkv"));
}

// --turn: frame k of N is the picture mirl plot makes of the depth map
// mirl depth renders of the map turned 60 x k / N degrees, at its size.
TEST_F(AnimateProgram, ATurnedMapIsMirlDepthsTurnPlotted) {
    constexpr int turnFrames = 3;
    const ProgramRun run =
        runMirl({"animate", mapName(1), "--turn", "60", "--frames", std::to_string(turnFrames),
                 "--algorithm", "symmetric", "-o", "turn.mkv"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<Frame> expected;
    int width = 0, height = 0;
    for (int k = 0; k < turnFrames; ++k) {
        // The angles are 0, 20 and 40 degrees: the full 60 is not reached. The division is in
        // whole numbers, so another frame count should divide 60 evenly or the angle given to
        // `mirl depth` is rounded down.
        const std::string degrees = std::to_string(60 * k / turnFrames);
        const ProgramRun depth = runMirl({"depth", mapName(1), "--rotate", "0," + degrees + ",0",
                                          "--width", std::to_string(mapWidth), "--height",
                                          std::to_string(mapHeight), "-o", "turned.png"});
        ASSERT_EQ(depth.status, 0) << depth.err;
        expected.push_back(plotted("turned.png", {"--algorithm", "symmetric"}, 0, width, height));
    }
    const std::vector<Frame> read = animationreaders::ffmpegFrames("turn.mkv", width, height);
    ASSERT_EQ(read.size(), expected.size());
    for (int k = 0; k < turnFrames; ++k) EXPECT_TRUE(read[k] == expected[k]) << "frame " << k + 1;
    // Without this, the test would also pass if both commands ignored the angle.
    EXPECT_FALSE(expected[1] == expected[2]); // it turns
    const ProgramRun two =
        runMirl({"animate", mapName(0), mapName(1), "--turn", "30", "-o", "t.gif"});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.err, "mirl: --turn turns one depth map or model (mirl animate --help)\n");
}

// Rows the square never reaches: still in steady, stirred in fresh.
TEST_F(AnimateProgram, SteadyDotsStayWhereTheDepthStays) {
    for (const char* dots : {"steady", "fresh"}) {
        const ProgramRun run = runMirl({"animate", "depth%d.png", "--dots", dots, "-o", "d.mkv"});
        ASSERT_EQ(run.status, 0) << run.err;
        int width = 0, height = 0;
        // Needed only for the size of the frames read below.
        plotted(mapName(0), {}, 0, width, height);
        const std::vector<Frame> read = animationreaders::ffmpegFrames("d.mkv", width, height);
        ASSERT_EQ(read.size(), static_cast<std::size_t>(frameCount));
        // The square's rows, 40 to 69 of the map, with a margin for the bars
        // above the map.
        const auto stillRows = [&](const Frame& a, const Frame& b) {
            // Gives the share of dots that differ, from 0 for none to 1 for all, over the rows
            // outside 30 to 79. The total grows with each dot visited, so the skipped rows do not
            // thin out the result.
            long changed = 0, total = 0;
            for (int y = 0; y < height; ++y) {
                if (y >= 30 && y < 80) continue;
                for (int x = 0; x < width; ++x, ++total)
                    changed += a[static_cast<std::size_t>(y) * width + x] !=
                               b[static_cast<std::size_t>(y) * width + x];
            }
            return static_cast<double>(changed) / static_cast<double>(total);
        };
        // Steady allows not a single changed dot. Fresh can only be held to a lower limit: dots
        // redrawn at random from two equally likely colours would differ about half the time, and
        // 0.4 leaves room for chance.
        for (int k = 1; k < frameCount; ++k) {
            const double share = stillRows(read[k - 1], read[k]);
            if (std::string(dots) == "steady")
                EXPECT_EQ(share, 0.0) << "frame " << k + 1;
            else
                EXPECT_GT(share, 0.4) << "frame " << k + 1;
        }
    }
}

TEST_F(AnimateProgram, RefusedFramesLeaveNoOutput) {
    // The 1000 zeros are its 50 x 20 samples.
    pngfixture::writePng("small.png", pngfixture::PngPicture{50, 20, PNG_COLOR_TYPE_GRAY, 8, false,
                                                             std::vector<unsigned>(1000, 0u)});
    pngfixture::writePng("deep.png", movingSquare(1, 16));
    // The chunk that closes a PNG takes 12 bytes, so dropping the last 30 also cuts into the chunk
    // before it.
    const std::vector<uint8_t> whole = pngfixture::encodePng(movingSquare(2));
    std::ofstream("damaged.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<long>(whole.size() - 30));
    // Most rows below name this file as their output: a refused run must leave an existing file
    // with its old content, not just avoid making a new one.
    std::ofstream("old.gif") << "an older file";
    // Status 1 goes with frames that were found but do not fit or are damaged, status 2 with a
    // command line that cannot be carried out, including a pattern that matches no file.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {{"depth0.png", "depth1.png", "small.png", "-o", "old.gif"},
         1,
         "mirl: frame 3 (small.png) is 50 x 20, the first 420 x 100\n"},
        {{"depth0.png", "deep.png", "-o", "old.gif"},
         1,
         "mirl: frame 2 (deep.png) holds 16-bit samples up to 32767, the first 8-bit samples up "
         "to 255\n"},
        {{"depth0.png", "depth1.png", "damaged.png", "-o", "old.gif"},
         1,
         "mirl: the depth map damaged.png is damaged\n"},
        {{"depth0.png", "-o", "out.avi"},
         2,
         "mirl: no animation format is known for 'out.avi': name it .png, .apng, .gif, .webp, "
         ".mkv or .mp4 (mirl animate --help)\n"},
        {{"nothing%03d.png", "-o", "old.gif"},
         2,
         "mirl: no file matches nothing%03d.png (its first frame numbered 0 to 9)\n"},
        {{"depth0.png", "-o", "old.gif", "--fps", "0"},
         2,
         "mirl: --fps wants a number from 1 to 60, not '0' (mirl animate --help)\n"},
        {{"depth0.png", "-o", "old.gif", "--dots", "wild"},
         2,
         "mirl: --dots wants fresh or steady, not 'wild' (mirl animate --help)\n"},
    };
    // Listed after the inputs and old.gif are in place, so any further name after a run is
    // something that run left behind.
    const std::vector<std::string> before = filesHere();
    for (const auto& row : cases) {
        std::vector<std::string> arguments{"animate"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        const ProgramRun run = runMirl(arguments);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.err, row.err);
        EXPECT_EQ(filesHere(), before);
        EXPECT_EQ(readText("old.gif"), "an older file");
    }
}

// Ctrl-C while the frames are written: status 130, the partial output
// gone. The signal comes once the partial file is there.
TEST_F(AnimateProgram, AQuitSignalLeavesNoOutput) {
    pngfixture::PngPicture big{640, 480,   PNG_COLOR_TYPE_GRAY,
                               8,   false, std::vector<unsigned>(640 * 480, 0u)};
    for (std::size_t k = 0; k < big.values.size(); k += 3) big.values[k] = 90;
    pngfixture::writePng("big.png", big);
    // Two thousand names for one file give the program a long run to interrupt without writing the
    // picture two thousand times.
    for (int k = 0; k < 2000; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.png", k);
        fs::create_hard_link("big.png", name);
    }
    const std::vector<std::string> before = filesHere();
    // With exec the shell is replaced by the program, so the child's process number is the
    // program's own: the signal reaches it directly, and waitpid reports its status and not a
    // shell's.
    const std::string command = "exec " + quoted(MIRL_PROGRAM) +
                                " animate 'f%04d.png' -o out.mkv </dev/null >/dev/null 2>&1";
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Relies on the partial file's name starting with the output's name between a dot and
    // ".partial-"; if that naming changes, this must follow.
    const auto partialThere = [&] {
        for (const auto& entry : fs::directory_iterator("."))
            if (entry.path().filename().string().starts_with(".out.mkv.partial-")) return true;
        return false;
    };
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!partialThere() && !ended && std::chrono::steady_clock::now() < deadline) {
        // WNOHANG returns at once, with 0 while the child still runs. Once it returns the child's
        // number, the child has been reaped and its number must not be signalled or waited for
        // again, hence the check after the loop.
        ended = ::waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(ended) << "the run ended before the signal";
    ::kill(child, SIGINT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The program has to catch the signal, clean up and exit by itself. A shell would show 130 for
    // a process killed by SIGINT as well, but waitpid tells the two apart.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(filesHere(), before);
}

// The bounds: a frame of more samples than the largest, and frames of
// more pixels in all than an animation holds, each refused in one line
// naming the bound, before any output.
TEST_F(AnimateProgram, TheSizeBoundsAreNamed) {
    // One column over the bound: 4096 x 4096 is exactly 16777216 samples, and 4097 x 4096 is 4096
    // more.
    pngfixture::writeBlankPng("wide.png", 4097, 4096);
    // Exactly at the bound for one frame and so accepted, which leaves the total as the only
    // reason to refuse the long run.
    pngfixture::writeBlankPng("large.png", 4096, 4096);
    std::vector<std::string> many{"animate"};
    // The total counts the drawn pictures, which are 40 rows taller than the maps: 257 x 4096 x
    // 4136 is 4353851392 pixels. Even without those rows, 256 maps would reach 4294967296 exactly
    // and the 257th goes over. Hard links again spare the disk.
    for (int k = 0; k < 257; ++k) {
        const std::string name = "large" + std::to_string(k) + ".png";
        fs::create_hard_link("large.png", name);
        many.push_back(name);
    }
    many.insert(many.end(), {"-o", "many.gif"});
    const ProgramRun wide = runMirl({"animate", "wide.png", "-o", "wide.gif"});
    EXPECT_EQ(wide.status, 1);
    EXPECT_EQ(wide.err,
              "mirl: wide.png is 4097 x 4096: more than 16777216 samples (the largest frame "
              "taken)\n");
    const ProgramRun run = runMirl(many);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mirl: 257 frames of 4096 x 4136 are more than 4294967296 pixels (the most "
                       "an animation holds)\n");
    EXPECT_FALSE(fs::exists("wide.gif"));
    EXPECT_FALSE(fs::exists("many.gif"));
}

TEST_F(AnimateProgram, HelpSaysTheFormats) {
    const ProgramRun run = runMirl({"animate", "--help"});
    EXPECT_EQ(run.status, 0);
    // Looked for in standard output: help that was asked for is a result, not an error. Only these
    // fragments are fixed, so the wording around them may change.
    for (const char* said :
         {"Usage: mirl animate FRAMES... -o OUT", "--dots MODE", ".mkv", ".webp", "lossy video"})
        EXPECT_NE(run.out.find(said), std::string::npos) << said;
}

} // namespace
