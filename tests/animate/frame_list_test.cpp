// The frames named by files and patterns, and the depth maps read in turn:
// the checks against the first frame, the damaged frame named, the mean
// over time.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "animate/depth_sequence.h"
#include "animate/frame_list.h"
#include "platform/graphics.h"
#include "platform/png_picture.h"
#include "support/scratch_directory.h"

namespace {

void touch(const std::string& name) {
    std::ofstream(name) << "x";
}

// A pattern has one %d, with an optional width that pads with blanks or, after a 0, with zeros; %%
// stands for a plain percent sign. The width is a minimum, so 123456 keeps its six digits under
// %05d. A name with no number, two numbers or another conversion gives nullopt.
TEST(FrameListTest, APatternNamesItsNumbers) {
    const struct {
        const char* pattern;
        long number;
        std::optional<std::string> name;
    } cases[] = {
        {"depth%04d.png", 7, "depth0007.png"},
        {"depth%d.png", 12, "depth12.png"},
        {"d%3d.png", 5, "d  5.png"},
        {"100%%-%02d.png", 3, "100%-03.png"},
        {"%05d", 123456, "123456"},
        {"plain.png", 1, std::nullopt},
        {"two%d%d.png", 1, std::nullopt},
        {"wide%010d.png", 1, std::nullopt},
        {"float%f.png", 1, std::nullopt},
        {"end%", 1, std::nullopt},
        {"only%%.png", 1, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(patternName(row.pattern, row.number), row.name) << row.pattern;
}

TEST(FrameListTest, APatternRunsFromItsFirstNumberWhileTheFilesAreThere) {
    ScratchDirectory scratch("mirl-frame-list");
    // The gap at 06 ends the run that starts at 03, so f07.png must not be listed.
    for (const char* name : {"f03.png", "f04.png", "f05.png", "f07.png", "odd%d.png"}) touch(name);
    std::vector<std::string> names;
    std::string why;
    const std::vector<std::string> operands{"first.png", "f%02d.png", "odd%d.png"};
    ASSERT_TRUE(listFrames(operands, names, &why)) << why;
    // A name that is a file is a file, '%' or not; one that is not goes on
    // to be read (and refused there).
    EXPECT_EQ(names, (std::vector<std::string>{"first.png", "f03.png", "f04.png", "f05.png",
                                               "odd%d.png"}));
    EXPECT_FALSE(listFrames(std::vector<std::string>{"g%02d.png"}, names, &why));
    EXPECT_EQ(why, "no file matches g%02d.png (its first frame numbered 0 to 9)");
}

// The loop includes its upper end, so it makes 10001 files, numbered 0 to 10000: one more than the
// bound.
TEST(FrameListTest, TheFrameCountIsBounded) {
    ScratchDirectory scratch("mirl-frame-bound");
    for (long k = 0; k <= largestFrameCount; ++k) touch("f" + std::to_string(k));
    std::vector<std::string> names;
    std::string why;
    EXPECT_FALSE(listFrames(std::vector<std::string>{"f%d"}, names, &why));
    EXPECT_EQ(why, "more than 10000 frames (the most an animation takes)");
    // Without the last file the pattern gives exactly the largest count, which is still accepted.
    std::filesystem::remove("f" + std::to_string(largestFrameCount));
    EXPECT_TRUE(listFrames(std::vector<std::string>{"f%d"}, names, &why)) << why;
    EXPECT_EQ(static_cast<long>(names.size()), largestFrameCount);
    // The bound is on all operands together, and a file named twice counts twice: 10000 from the
    // pattern and one more.
    EXPECT_FALSE(listFrames(std::vector<std::string>{"f%d", "f0"}, names, &why));
}

// A grey depth map of one value, or with a value at (x, y).
void writeGreyMap(const std::string& name, int width, int height, uint8_t grey, int x = -1,
                  int y = -1, uint8_t spot = 0) {
    // Multiplying by 0x010101 puts k into red, green and blue alike, 99 (0x63) becoming 0x636363,
    // so a dot's palette index is also its grey.
    std::array<uint32_t, 256> greys{};
    for (uint32_t k = 0; k < greys.size(); ++k) greys[k] = k * 0x010101u;
    std::vector<uint8_t> dots(static_cast<std::size_t>(width) * height, grey);
    if (x >= 0) dots[static_cast<std::size_t>(y) * width + x] = spot;
    std::string why;
    // ASSERT_TRUE only returns from this helper; the calling test runs on after a failure here.
    ASSERT_TRUE(
        writePalettePng(name, DisplayPicture{width, height, dots.data(), greys.data()}, &why))
        << why;
}

std::vector<FramePlace> filePlaces(const std::vector<std::string>& names) {
    std::vector<FramePlace> places;
    for (const std::string& name : names) places.push_back({name, -1, std::nullopt});
    return places;
}

// The mean takes up to `smoothing` frames on either side, fewer at the ends, and divides by the
// number really there. With smoothing 1 the third frame is (30 + 90 + 91) / 3 = 70 and the last
// (91 + 200) / 2 = 145.5, so 146. With smoothing 2 the second is (0 + 30 + 90 + 91) / 4 = 52.75,
// so 53.
TEST(DepthSequenceTest, EachFrameIsTheMeanOfItsNeighbours) {
    ScratchDirectory scratch("mirl-depth-mean");
    const uint8_t values[] = {0, 30, 90, 91, 200};
    std::vector<std::string> names;
    for (std::size_t k = 0; k < std::size(values); ++k) {
        names.push_back("d" + std::to_string(k) + ".png");
        writeGreyMap(names.back(), 5, 3, values[k]);
    }
    const struct {
        int smoothing;
        std::vector<int16_t> means;
    } cases[] = {
        {0, {0, 30, 90, 91, 200}},
        {1, {15, 40, 70, 127, 146}}, // the ends: the mean of two, rounded half up
        {2, {40, 53, 82, 103, 127}},
    };
    for (const auto& row : cases) {
        DepthSequence sequence(filePlaces(names), row.smoothing);
        std::string why;
        for (const int16_t mean : row.means) {
            const DepthMap* map = sequence.next(&why);
            ASSERT_TRUE(map) << why;
            EXPECT_EQ(map->header.width, 5);
            EXPECT_EQ(map->samples, std::vector<int16_t>(15, mean))
                << "smoothing " << row.smoothing;
        }
        // A null map with an empty reason is the plain end of the sequence; a refused frame gives
        // null and says why.
        EXPECT_FALSE(sequence.next(&why));
        EXPECT_EQ(why, "");
    }
}

TEST(DepthSequenceTest, AFrameUnlikeTheFirstIsRefusedByNumber) {
    ScratchDirectory scratch("mirl-depth-refused");
    writeGreyMap("a.png", 8, 4, 10);
    writeGreyMap("b.png", 8, 4, 20, 3, 2, 99);
    writeGreyMap("small.png", 7, 4, 10);
    // The unnamed stream closes at the end of this statement, so the copy is complete on disk
    // before it is cut.
    std::ofstream("damaged.png", std::ios::binary)
        << std::ifstream("b.png", std::ios::binary).rdbuf();
    // A PNG's closing chunk takes 12 bytes, so losing 20 also damages the chunk before it.
    std::filesystem::resize_file("damaged.png", std::filesystem::file_size("b.png") - 20);
    const struct {
        std::vector<std::string> names;
        std::string why;
    } cases[] = {
        {{"a.png", "b.png", "small.png"}, "frame 3 (small.png) is 7 x 4, the first 8 x 4"},
        {{"a.png", "damaged.png"}, "the depth map damaged.png is damaged"},
        {{"a.png", "none.png"}, "cannot read the depth map none.png"},
    };
    for (const auto& row : cases) {
        DepthSequence sequence(filePlaces(row.names), 0);
        std::string why;
        // The body is empty because only the last call matters: it returns null and leaves its
        // reason in why. Frames are counted from 1, so small.png is frame 3.
        while (sequence.next(&why)) {
        }
        EXPECT_EQ(why, row.why);
    }
}

} // namespace
