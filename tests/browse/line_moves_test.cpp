// The viewer's reading primitives on files the tests write: moving a line
// forward and back by byte offsets (backwards in chunks of 81 bytes), and
// reading one line into a buffer.
#include <cstdio>
#include <string>
#include <vector>

#include "browse/text_viewer.h"
#include "browse_fixture.h"

namespace {

class LineMovesTest : public BrowseTest {
  protected:
    FILE* open(const std::string& content) {
        makeFile("text.txt", content);
        file = dos::fopen("text.txt", "rb");
        EXPECT_NE(file, nullptr);
        return file;
    }
    void TearDown() override {
        if (file) dos::fclose(file);
        BrowseTest::TearDown();
    }
    FILE* file = nullptr;
};

// The offsets where lines start: 0 and just after every line feed that has
// something after it.
std::vector<int32_t> lineStarts(const std::string& content) {
    std::vector<int32_t> starts{0};
    for (std::size_t i = 0; i + 1 < content.size(); ++i)
        if (content[i] == '\n') starts.push_back(static_cast<int32_t>(i + 1));
    return starts;
}

// Lines of the given lengths, around the 81-byte chunk and its multiples,
// with either line end.
std::string linesOf(const std::vector<int>& lengths, const std::string& end) {
    std::string content;
    char fill = 'a';
    for (int length : lengths) {
        content += std::string(static_cast<std::size_t>(length), fill) + end;
        fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    return content;
}

const std::vector<int> chunkEdgeLengths = {0, 1, 79, 80, 81, 82, 0, 0, 160, 161, 162, 163, 300, 2};

struct FileCase {
    const char* name;
    std::string content;
};

class LineMoves : public LineMovesTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(LineMoves, BackAndForwardStepThroughEveryLineStart) {
    const std::string& content = GetParam().content;
    ASSERT_NE(open(content), nullptr);
    const std::vector<int32_t> starts = lineStarts(content);

    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        int32_t offset = starts[i];
        EXPECT_TRUE(lineForward(file, offset)) << "from " << starts[i];
        EXPECT_EQ(offset, starts[i + 1]);
    }
    for (std::size_t i = 1; i < starts.size(); ++i) {
        int32_t offset = starts[i];
        EXPECT_TRUE(lineBack(file, offset)) << "from " << starts[i];
        EXPECT_EQ(offset, starts[i - 1]);
    }
    // From the file's size, back lands on the start of its last line.
    int32_t offset = static_cast<int32_t>(content.size());
    if (offset >= 2) {
        EXPECT_TRUE(lineBack(file, offset));
        EXPECT_EQ(offset, starts.back());
    }
}

TEST_P(LineMoves, NeitherMovesPastTheEnds) {
    const std::string& content = GetParam().content;
    ASSERT_NE(open(content), nullptr);
    int32_t offset = 0;
    EXPECT_FALSE(lineBack(file, offset));
    EXPECT_EQ(offset, 0);
    // Offset 1 starts a line only after a bare line feed: back is the top.
    offset = 1;
    EXPECT_TRUE(lineBack(file, offset));
    EXPECT_EQ(offset, 0);
    // The last line has no line feed after it when the file does not end
    // with one; after a final line feed there is nothing to move to.
    offset = lineStarts(content).back();
    const bool endsWithFeed = !content.empty() && content.back() == '\n';
    EXPECT_EQ(lineForward(file, offset), endsWithFeed && offset < int32_t(content.size()));
    int32_t end = static_cast<int32_t>(content.size());
    EXPECT_FALSE(lineForward(file, end));
    EXPECT_EQ(end, static_cast<int32_t>(content.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineMoves,
    ::testing::Values(FileCase{"DosLineEnds", linesOf(chunkEdgeLengths, "\r\n")},
                      FileCase{"BareLineFeeds", linesOf(chunkEdgeLengths, "\n")},
                      FileCase{"NoFinalLineEnd", linesOf(chunkEdgeLengths, "\r\n") + "tail"},
                      FileCase{"OneLongLine", std::string(500, 'x') + "\r\n"},
                      FileCase{"EmptyLinesOnly", "\r\n\r\n\r\n"}, FileCase{"SingleCharacter", "x"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LineMovesTest, BackFromTheMiddleOfALineGoesToItsStart) {
    // The first chunk skips its last two bytes only; from a mid-line offset
    // the line's own start is found.
    ASSERT_NE(open("first\r\nsecond line\r\n"), nullptr);
    int32_t offset = 12; // inside "second line"
    EXPECT_TRUE(lineBack(file, offset));
    EXPECT_EQ(offset, 7);
}

struct ReadCase {
    const char* name;
    std::string content;
    int16_t maxLength;
    std::string expected;
    int last;
};

class ReadLine : public LineMovesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadLine, StoresTheLineUpToItsEndOrTheMaximum) {
    ASSERT_NE(open(GetParam().content), nullptr);
    char buffer[128];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(readLine(file, buffer, GetParam().maxLength), GetParam().last);
    EXPECT_EQ(std::string(buffer), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReadLine,
    ::testing::Values(ReadCase{"StopsAtCarriageReturn", "abc\r\ndef", 10, "abc", '\r'},
                      ReadCase{"StopsAtLineFeed", "abc\ndef", 10, "abc", '\n'},
                      ReadCase{"StopsAtEnd", "abc", 10, "abc", EOF},
                      ReadCase{"StopsAtMaximum", "abcdef\r\n", 4, "abcd", 'd'},
                      ReadCase{"EmptyFile", "", 10, "", EOF},
                      ReadCase{"FinalCtrlZDropped", "ab\x1a", 10, "ab", EOF},
                      ReadCase{"FinalCtrlZAtTheMaximumDropped", "ab\x1a", 3, "ab", 0x1a},
                      ReadCase{"CtrlZBeforeMoreTextKept",
                               "a\x1a"
                               "b",
                               10,
                               "a\x1a"
                               "b",
                               EOF},
                      ReadCase{"CtrlZAtMaximumWithMoreKept",
                               "ab\x1a"
                               "c",
                               3, "ab\x1a", 0x1a},
                      ReadCase{"EveryOtherByteKept", "\x1b[2J\x07\xff\x01\t", 20,
                               "\x1b[2J\x07\xff\x01\t", EOF}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
