// The PNG writer alone: each number of colours at its bit depth, every dot
// in its palette colour as libpng's own reader sees it, and the file put in
// place only when it is whole.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/backend.h"
#include "platform/graphics.h"
#include "platform/png_picture.h"
#include "support/scratch_directory.h"

namespace {

struct DepthCase {
    int colours; // distinct indices used, spread over 0..255
    int bitDepth;
};

// A palette where index i shows as a colour of its own.
std::vector<uint32_t> distinctPalette() {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * 0x010203u + 0x102030u) & 0xFFFFFF;
    return palette;
}

// The dots of the PNG file's bytes, as libpng's own reader shows them, that
// are not in their picture's palette colour; -1 when the file does not
// hold `colours` colours at the picture's size.
// Writes `picture` to out.png and reads the file's bytes back.
void writeAndReadBack(const DisplayPicture& picture, std::vector<uint8_t>& bytes) {
    std::string why;
    ASSERT_TRUE(writePalettePng("out.png", picture, &why)) << why;
    std::ifstream in("out.png", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int wrongDots(const std::vector<uint8_t>& bytes, const DisplayPicture& picture, int colours) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return -1;
    EXPECT_EQ(image.colormap_entries, static_cast<png_uint_32>(colours));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    if (image.width != static_cast<png_uint_32>(picture.width) ||
        image.height != static_cast<png_uint_32>(picture.height))
        return -1;
    int wrong = 0;
    for (int k = 0; k < picture.width * picture.height; ++k) {
        const uint32_t shown =
            uint32_t{rgb[3 * k]} << 16 | uint32_t{rgb[3 * k + 1]} << 8 | rgb[3 * k + 2];
        if (shown != picture.palette[picture.dots[k]]) ++wrong;
    }
    return wrong;
}

TEST(PngPicture, TheSmallestBitDepthHoldsTheColoursUsedAndEveryDotKeepsItsColour) {
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    for (const DepthCase c :
         {DepthCase{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}}) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours");
        // 37 x 11 dots (rows that end inside a byte), indices from the far
        // end of the table too.
        const int width = 37, height = 11;
        std::vector<uint8_t> dots;
        for (int k = 0; k < width * height; ++k)
            dots.push_back(static_cast<uint8_t>(255 - (k * 7 % c.colours) * (256 / c.colours)));
        const DisplayPicture picture{width, height, dots.data(), palette.data()};
        std::vector<uint8_t> bytes;
        ASSERT_NO_FATAL_FAILURE(writeAndReadBack(picture, bytes));
        ASSERT_GT(bytes.size(), 33u);
        EXPECT_EQ(bytes[24], c.bitDepth);
        EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(wrongDots(bytes, picture, c.colours), 0);
    }
}

TEST(PngPicture, TwoColoursInAnyOrderKeepEveryDot) {
    // Dots of two colours in no pattern, rows of 16-dot runs and a rest.
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    const int width = 77, height = 9;
    std::vector<uint8_t> dots;
    uint32_t state = 12345;
    for (int k = 0; k < width * height; ++k) {
        state = state * 1103515245u + 12345u;
        dots.push_back(state >> 16 & 1 ? 200 : 3);
    }
    const DisplayPicture picture{width, height, dots.data(), palette.data()};
    std::vector<uint8_t> bytes;
    ASSERT_NO_FATAL_FAILURE(writeAndReadBack(picture, bytes));
    EXPECT_EQ(wrongDots(bytes, picture, 2), 0);
}

// What netpbm's pngtopnm makes of out.png, as 0xRRGGBB dots (nothing when
// it fails): a reader that shares no code with the writer.
std::vector<uint32_t> dotsByNetpbm(int& width, int& height) {
    std::FILE* pipe = ::popen("pngtopnm out.png 2>/dev/null | pamtopnm | ppmtoppm", "r");
    if (!pipe) return {};
    int maxValue = 0;
    std::vector<uint32_t> dots;
    if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &maxValue) == 3 && maxValue == 255 &&
        std::fgetc(pipe) != EOF) {
        std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), pipe) == rgb.size())
            for (std::size_t k = 0; k + 2 < rgb.size(); k += 3)
                dots.push_back(uint32_t{rgb[k]} << 16 | uint32_t{rgb[k + 1]} << 8 | rgb[k + 2]);
    }
    ::pclose(pipe);
    return dots;
}

// Large pictures of random dots, as stereograms are: every dot as an
// independent reader decodes it, and the rows compressed, not stored.
TEST(PngPicture, LargePicturesDecodeDotForDotAndComeOutSmallerThanTheirRows) {
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    const int width = 1531, height = 203;
    for (const int colours : {2, 4, 16, 256, 0}) { // 0: true colour
        SCOPED_TRACE(std::to_string(colours) + " colours");
        const bool trueColour = colours == 0;
        std::vector<uint8_t> dots;
        std::vector<uint32_t> rgb;
        uint32_t state = 99;
        for (int k = 0; k < width * height; ++k) {
            state = state * 1103515245u + 12345u;
            // Repeats along the row, as a stereogram's pattern does.
            const uint32_t random = k % width < 97 ? state >> 8 : 0;
            dots.push_back(static_cast<uint8_t>(trueColour ? 0 : random % std::max(colours, 1)));
            if (k % width >= 97) dots.back() = dots[static_cast<std::size_t>(k - 97)];
            rgb.push_back(trueColourSet |
                          (k % width < 97 ? random & 0xFFFFFF
                                          : rgb[static_cast<std::size_t>(k - 97)] & 0xFFFFFF));
        }
        DisplayPicture picture{width, height, dots.data(), palette.data()};
        if (trueColour) picture.trueColour = rgb.data();
        std::string why;
        ASSERT_TRUE(writePalettePng("out.png", picture, &why)) << why;
        int decodedWidth = 0, decodedHeight = 0;
        const std::vector<uint32_t> decoded = dotsByNetpbm(decodedWidth, decodedHeight);
        ASSERT_EQ(decodedWidth, width);
        ASSERT_EQ(decodedHeight, height);
        ASSERT_EQ(decoded.size(), dots.size());
        int wrong = 0;
        for (std::size_t k = 0; k < dots.size(); ++k)
            wrong += decoded[k] != (trueColour ? rgb[k] & 0xFFFFFF : palette[dots[k]]);
        EXPECT_EQ(wrong, 0);
        const int bits = trueColour      ? 24
                         : colours <= 2  ? 1
                         : colours <= 4  ? 2
                         : colours <= 16 ? 4
                                         : 8;
        const auto storedRows = static_cast<std::uintmax_t>(height) * (1 + (width * bits + 7) / 8);
        EXPECT_LT(std::filesystem::file_size("out.png"), storedRows * 3 / 4);
    }
}

TEST(PngPicture, AFileIsReplacedWholeOrLeftAsItWas) {
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    const std::vector<uint8_t> dots(6, 1);
    const DisplayPicture picture{3, 2, dots.data(), palette.data()};
    std::string why;
    std::ofstream("old.png") << "before";
    ASSERT_TRUE(writePalettePng("old.png", picture, &why)) << why;
    EXPECT_GT(std::filesystem::file_size("old.png"), 6u);

    EXPECT_FALSE(writePalettePng("missing/new.png", picture, &why));
    EXPECT_NE(why.find("cannot write missing/new.png"), std::string::npos) << why;
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(writePalettePng("folder", picture, &why));
    EXPECT_EQ(why, "folder is a directory");
    EXPECT_FALSE(writePalettePng("empty.png", DisplayPicture{}, &why));
    EXPECT_FALSE(std::filesystem::exists("empty.png"));
    // A device is written in place.
    EXPECT_TRUE(writePalettePng("/dev/null", picture, &why)) << why;
    // Nothing of the temporary files is left.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// A named pipe is written in place: one nobody reads is refused at once
// (the open would wait for a reader for good), one with a reader gets the
// whole picture.
TEST(PngPicture, APipeIsWrittenWhenSomebodyReadsItAndRefusedAtOnceWhenNobodyDoes) {
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    const std::vector<uint8_t> dots(300 * 200, 3);
    const DisplayPicture picture{300, 200, dots.data(), palette.data()};
    ASSERT_EQ(::mkfifo("picture.fifo", 0600), 0);
    EXPECT_EXIT(
        {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(10));
                std::_Exit(99); // the open still waits
            }).detach();
            std::string why;
            const bool written = writePalettePng("picture.fifo", picture, &why);
            std::_Exit(!written && why == "cannot write picture.fifo: nobody reads the pipe" ? 0
                                                                                             : 1);
        },
        ::testing::ExitedWithCode(0), "");

    std::vector<uint8_t> bytes;
    std::thread reader([&bytes] {
        std::ifstream in("picture.fifo", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    std::string why;
    bool written = false;
    // The reader's open and the writer's meet in either order.
    for (int tries = 0; tries < 500 && !written; ++tries) {
        written = writePalettePng("picture.fifo", picture, &why);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    ASSERT_TRUE(written) << why;
    EXPECT_EQ(wrongDots(bytes, picture, 1), 0);
}

// A write that fails says why in the system's words: a full disk, a pipe
// whose reader went away (SIGPIPE ignored, as the program does), memory
// that cannot be had. Each runs in a process of its own.
TEST(PngPicture, AFailedWriteSaysWhyWithTheErrorsOwnText) {
    // Each child starts afresh, its heap holding nothing freed by other tests
    // (which a write under the memory limit could reuse).
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    // Random dots of 256 colours: far more than a pipe or stdio's buffer
    // holds once compressed, so the failure comes while rows are written.
    std::vector<uint8_t> dots(800 * 600);
    uint32_t state = 1;
    for (uint8_t& dot : dots)
        dot = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    const DisplayPicture picture{800, 600, dots.data(), palette.data()};
    struct Case {
        const char* name;
        const char* path;
        std::function<void()> before; // in the child, just before the write
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a full disk", "/dev/full", [] {}, "cannot write /dev/full: No space left on device"},
        {"a pipe whose reader is gone", "-",
         [] {
             int ends[2];
             if (::pipe(ends) != 0) std::_Exit(2);
             ::close(ends[0]);
             ::dup2(ends[1], STDOUT_FILENO);
             std::signal(SIGPIPE, SIG_IGN);
         },
         "cannot write standard output: Broken pipe"},
#if !defined(__SANITIZE_ADDRESS__) // its shadow memory does not fit under a limit
        {"no memory", "out.png",
         [] {
             // No address space beyond what the process holds: the
             // compressor's state cannot be had.
             std::ifstream status("/proc/self/statm");
             long pages = 0;
             status >> pages;
             const rlim_t bytes = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE);
             const rlimit limit{bytes, bytes};
             ::setrlimit(RLIMIT_AS, &limit);
         },
         "cannot write out.png: out of memory"},
#endif
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EXIT(
            {
                std::string why;
                why.reserve(256);
                item.before();
                const bool written = writePalettePng(item.path, picture, &why);
                std::fprintf(stderr, "[%s]", why.c_str());
                std::_Exit(written ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), std::string("\\[") + item.why + "\\]");
    }
    EXPECT_FALSE(std::filesystem::exists("out.png"));
    GTEST_FLAG_SET(death_test_style, style);
}

// A quit requested while the picture is written stops the writer before
// the file is in place: the old file stays, nothing new is left (the
// command line then ends the program).
TEST(PngPicture, AQuitWhileWritingLeavesTheOldFileAndNoNewOne) {
    ScratchDirectory scratch{"mirl-png-picture"};
    const std::vector<uint32_t> palette = distinctPalette();
    const std::vector<uint8_t> dots(64 * 64, 1);
    const DisplayPicture picture{64, 64, dots.data(), palette.data()};
    std::ofstream("old.png") << "before";
    EXPECT_EXIT(
        {
            requestQuit(SIGTERM);
            std::string why;
            const bool old = writePalettePng("old.png", picture, &why);
            const bool fresh = writePalettePng("new.png", picture, &why);
            std::_Exit(old || fresh ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in("old.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before");
    EXPECT_FALSE(std::filesystem::exists("new.png"));
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

} // namespace
