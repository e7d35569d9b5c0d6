// Each writer given made-up frames, its file read back by another reader:
// the same frames, pixel for pixel (GIF: where a frame has 256 colours or
// fewer), in order, and nothing left beside the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "animate/frame_sink.h"
#include "animation_readers.h"
#include "support/scratch_directory.h"

namespace {

using animationreaders::Frame;

// Frames of random pixels from `colours` colours (0xRRGGBB spread over the
// cube), each frame its own.
std::vector<Frame> randomFrames(int count, int width, int height, int colours, unsigned seed) {
    // A fixed seed gives the same frames on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<uint32_t> palette;
    for (int k = 0; k < colours; ++k) palette.push_back(random() & 0xFFFFFF);
    // The first two places are set to black and white, which makes a two-colour set pure black and
    // white. `colours` must be at least 1 for this write; it is an upper limit, since random picks
    // may coincide or go unused.
    palette[0] = 0x000000;
    if (colours > 1) palette[1] = 0xFFFFFF;
    std::vector<Frame> frames;
    for (int f = 0; f < count; ++f) {
        Frame frame(static_cast<std::size_t>(width) * height);
        for (uint32_t& pixel : frame) pixel = palette[random() % palette.size()];
        frames.push_back(std::move(frame));
    }
    return frames;
}

struct FormatCase {
    const char* name; // the file's name: its format
    // How the file is read back.
    std::vector<Frame> (*read)(const std::string& path, int width, int height);
    bool exactPastColourLimit; // keeps more than 256 colours exactly
};

// The format is named so that ffmpeg reads out.png as an animation and not as a still picture.
std::vector<Frame> readApng(const std::string& path, int width, int height) {
    return animationreaders::ffmpegFrames(path, width, height, "apng");
}
std::vector<Frame> readVideo(const std::string& path, int width, int height) {
    return animationreaders::ffmpegFrames(path, width, height);
}
// A GIF carries its own size; the unused parameters are there to fit FormatCase::read, as in
// readWebp.
std::vector<Frame> readGif(const std::string& path, int, int) {
    return animationreaders::gifFrames(path);
}
std::vector<Frame> readWebp(const std::string& path, int, int) {
    return animationreaders::webpFrames(path);
}

// The capitals of out.MP4 also take a name in upper case through the whole path of writing and
// reading.
const FormatCase formatCases[] = {
    {"out.png", readApng, true},  {"out.apng", readApng, true}, {"out.gif", readGif, false},
    {"out.webp", readWebp, true}, {"out.mkv", readVideo, true}, {"out.MP4", readVideo, true},
};

// The frames written through the sink of the name's format.
bool writeAnimation(const std::string& name, const std::vector<Frame>& frames, int width,
                    int height, std::string* why, const AnimationTiming& timing = {}) {
    // An unknown ending returns false without touching why; the later failures are reported by the
    // sink through it.
    const std::optional<AnimationFormat> format = formatOfPath(name);
    if (!format) return false;
    std::unique_ptr<FrameSink> sink = openFrameSink(*format, name, width, height, timing, why);
    if (!sink) return false;
    for (const Frame& frame : frames)
        if (!sink->addFrame(AnimationFrame{width, height, frame}, why)) return false;
    // finish is what completes the file: a sink destroyed before it leaves none, as
    // AnUnfinishedAnimationLeavesNothing checks.
    return sink->finish(why);
}

// The files in the current directory.
std::vector<std::string> filesHere() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    return names;
}

class FrameSinkTest : public testing::TestWithParam<FormatCase> {
  protected:
    // googletest makes a new fixture for each test and format, so each starts in a folder of its
    // own with nothing in it.
    ScratchDirectory scratch{"mirl-frame-sink"};
};

// Sizes odd and even, two colours and many: what the stereograms bring.
struct FrameSet {
    int count, width, height, colours;
};
constexpr FrameSet frameSets[] = {
    {3, 37, 23, 2},    // odd sizes, black and white dots
    {5, 64, 48, 17},   // a texture's few colours
    {2, 40, 30, 1000}, // more colours than a GIF holds
    {1, 1, 1, 2},      // the least frame
};

TEST_P(FrameSinkTest, TheReaderGetsTheFramesBack) {
    const FormatCase& format = GetParam();
    for (const FrameSet& set : frameSets) {
        SCOPED_TRACE(std::to_string(set.width) + " x " + std::to_string(set.height) + ", " +
                     std::to_string(set.colours) + " colours");
        // The seed depends on the colour count, so the sets do not share one random sequence.
        const std::vector<Frame> frames =
            randomFrames(set.count, set.width, set.height, set.colours, 7u + set.colours);
        std::string why;
        ASSERT_TRUE(writeAnimation(format.name, frames, set.width, set.height, &why)) << why;
        // The same name is written for each set, so this also shows that a finished file replaces
        // the one before and that no working file stays beside it.
        EXPECT_EQ(filesHere(), std::vector<std::string>{format.name});
        const std::vector<Frame> read = format.read(format.name, set.width, set.height);
        ASSERT_EQ(read.size(), frames.size());
        // A GIF cannot hold the 1000-colour set exactly, so there only the number of frames is
        // checked; GifColoursTest looks at how near the reduced colours come.
        if (set.colours > 256 && !format.exactPastColourLimit) continue;
        for (std::size_t k = 0; k < frames.size(); ++k)
            EXPECT_TRUE(read[k] == frames[k]) << "frame " << k + 1 << " differs";
    }
}

// The sink takes one frame and is destroyed at the end of the inner block without finish. The
// folder is looked at only after that, since the removal is the destructor's work.
TEST_P(FrameSinkTest, AnUnfinishedAnimationLeavesNothing) {
    const FormatCase& format = GetParam();
    const std::vector<Frame> frames = randomFrames(2, 16, 8, 2, 1);
    std::string why;
    {
        std::unique_ptr<FrameSink> sink =
            openFrameSink(*formatOfPath(format.name), format.name, 16, 8, {}, &why);
        ASSERT_TRUE(sink) << why;
        ASSERT_TRUE(sink->addFrame(AnimationFrame{16, 8, frames[0]}, &why)) << why;
    }
    EXPECT_TRUE(filesHere().empty());
}

// The missing folder must be noticed when the sink is opened, before any frame is made, and the
// message must hold the whole path, not just the file name.
TEST_P(FrameSinkTest, AnOutputThatCannotBeMadeIsRefusedWithItsName) {
    const FormatCase& format = GetParam();
    const std::string path = std::string("no-such-folder/") + format.name;
    std::string why;
    EXPECT_FALSE(openFrameSink(*formatOfPath(format.name), path, 16, 8, {}, &why));
    EXPECT_NE(why.find(path), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameSinkTest, testing::ValuesIn(formatCases),
                         [](const testing::TestParamInfo<FormatCase>& param) {
                             // googletest allows only letters, digits and underscores in these
                             // names, so out.png becomes out_png.
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

// Frames of more colours than a GIF holds: what stays the same from one
// frame to the next keeps its colour, and every colour is near its pixel's.
TEST(GifColoursTest, ReducedFramesKeepTheirStillPixels) {
    ScratchDirectory scratch("mirl-gif-colours");
    constexpr int width = 48, height = 32;
    // 48 x 32 is 1536 pixels drawn from 2000 colours, far more than the 256 of a GIF colour map.
    std::vector<Frame> frames = randomFrames(1, width, height, 2000, 5);
    frames.push_back(frames[0]);
    // XOR with a value other than zero changes the pixel for certain. Every seventh one is
    // changed, 220 of 1536, and the other 1316 stay still.
    for (std::size_t k = 0; k < frames[1].size(); k += 7) frames[1][k] ^= 0x204060;
    std::string why;
    ASSERT_TRUE(writeAnimation("r.gif", frames, width, height, &why)) << why;
    const std::vector<Frame> read = animationreaders::gifFrames("r.gif");
    ASSERT_EQ(read.size(), 2u);
    long still = 0;
    for (std::size_t k = 0; k < frames[0].size(); ++k) {
        if (frames[0][k] != frames[1][k]) continue;
        ++still;
        EXPECT_EQ(read[0][k], read[1][k]) << "pixel " << k;
    }
    // Without a still pixel the loop above would have compared nothing and passed.
    EXPECT_GT(still, 0);
    // The shifts 0, 8 and 16 pick blue, green and red in turn; each may be off by at most 96 of
    // 255. ASSERT_LE stops at the first pixel past that, so a bad file does not print thousands of
    // lines.
    for (int f = 0; f < 2; ++f)
        for (std::size_t k = 0; k < frames[f].size(); ++k)
            for (int shift = 0; shift <= 16; shift += 8)
                ASSERT_LE(std::abs(static_cast<int>(frames[f][k] >> shift & 0xFF) -
                                   static_cast<int>(read[f][k] >> shift & 0xFF)),
                          96)
                    << "frame " << f + 1 << " pixel " << k;
}

// Only the ending of the last part of the path counts, in either case. A bare "gif" has no dot and
// so no ending, and gives nullopt like an unknown one.
TEST(AnimationFormatTest, TheNameChoosesTheFormat) {
    const struct {
        const char* path;
        std::optional<AnimationFormat> format;
    } cases[] = {
        {"a.png", AnimationFormat::apng},
        {"a.APNG", AnimationFormat::apng},
        {"dir.gif/a.gif", AnimationFormat::gif},
        {"a.webp", AnimationFormat::webp},
        {"a.mkv", AnimationFormat::matroska},
        {"a.mp4", AnimationFormat::mp4},
        {"a.avi", std::nullopt},
        {"gif", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : cases) EXPECT_EQ(formatOfPath(row.path), row.format) << row.path;
    EXPECT_EQ(unknownFormatText("a.avi"),
              "no animation format is known for 'a.avi': name it .png, .apng, .gif, .webp, .mkv "
              "or .mp4");
}

// The frames' times add up to the animation's: GIF's hundredths and WebP's
// milliseconds keep the rate on average.
TEST(AnimationTimingTest, DurationsKeepTheRate) {
    // Each rate runs for ten seconds of frames. At 12 a second a frame lasts 8.33 hundredths;
    // rounding each alone to 8 would give 960 over 120 frames, not 1000. The frame number is
    // passed so that the durations can differ and make up the remainder.
    for (const int fps : {1, 7, 12, 24, 25, 30, 60}) {
        long hundredths = 0, milliseconds = 0;
        for (long k = 0; k < fps * 10; ++k) {
            hundredths += frameDuration(k, fps, 100);
            milliseconds += frameDuration(k, fps, 1000);
        }
        EXPECT_EQ(hundredths, 1000) << fps;
        EXPECT_EQ(milliseconds, 10000) << fps;
    }
}

TEST(AnimationTimingTest, GifAndWebpSayTheirTimesAndLoops) {
    ScratchDirectory scratch("mirl-frame-timing");
    const std::vector<Frame> frames = randomFrames(12, 8, 8, 2, 3);
    std::string why;
    ASSERT_TRUE(writeAnimation("t.gif", frames, 8, 8, &why, {12, true})) << why;
    int hundredths = 0;
    EXPECT_EQ(animationreaders::gifFrames("t.gif", &hundredths).size(), 12u);
    // Twelve frames at 12 a second last one second, which is 100 hundredths.
    EXPECT_EQ(hundredths, 100);
    for (const bool loop : {true, false}) {
        ASSERT_TRUE(writeAnimation("t.webp", frames, 8, 8, &why, {12, loop})) << why;
        // Starting at -1, a value neither case expects, shows up a count that was never read.
        int loops = -1;
        EXPECT_EQ(animationreaders::webpFrames("t.webp", &loops).size(), 12u);
        // In WebP a loop count of 0 means repeat for ever, and 1 means play once.
        EXPECT_EQ(loops, loop ? 0 : 1);
    }
}

} // namespace
