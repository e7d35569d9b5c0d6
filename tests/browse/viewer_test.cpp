// The text viewer in the documentation window (80 x 24 at 1,1, text area
// 78 x 22 from column 2, row 2): paging, sideways scrolling, the search
// dialog, the messages and the screen put back.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browse/text_viewer.h"
#include "browse_fixture.h"
#include "platform/console/backend.h"
#include "platform/dos/dos_seams.h"

namespace {

constexpr int textColumns = 78;
constexpr int textRows = 22;
constexpr uint8_t textColour = 0x17; // attrNormal on paperBlue
constexpr uint8_t hotColour = 0x1F;  // attrBright on paperBlue
constexpr uint8_t reverseColour = 0x5F;

const std::string keyBar = "<UP>\xC4\xC4<DOWN>\xC4\xC4<PGUP>\xC4\xC4<PGDN>\xC4\xC4<RIGHT>\xC4\xC4"
                           "<LEFT>\xC4\xC4<^PGUP>\xC4\xC4<^PGDN>\xC4\xC4<ESC>\xC4\xC4<^S>";

// "line 001\r\n" .. for n lines.
std::string numberedLines(int count, const char* end = "\r\n") {
    std::string content;
    for (int i = 1; i <= count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "line %03d", i);
        content += line;
        content += end;
    }
    return content;
}
std::string lineNumber(int i) {
    char line[32];
    std::snprintf(line, sizeof line, "line %03d", i);
    return line;
}

class ViewerTest : public BrowseTest {
  protected:
    // Views `content` as the documentation window with the keys (Esc added
    // when the keys do not end with it).
    int view(const std::string& content, Keys keys) {
        makeFile("doc.txt", content);
        if (keys.codes.empty() || keys.codes.back() != keyEsc) keys.codes.push_back(keyEsc);
        press(keys);
        return viewFile("doc.txt", 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue);
    }
    // Text row r (1-based within the text area) as seen at key n.
    std::string textRow(size_t n, int r) { return atKey(n).text(2, 1 + r, textColumns); }
    std::string topLine(size_t n) { return trimmed(textRow(n, 1)); }
    std::string bottomLine(size_t n) { return trimmed(textRow(n, textRows)); }
    static std::string padded(const std::string& text) {
        return text + std::string(static_cast<size_t>(textColumns) - text.size(), ' ');
    }
};

// ---- Opening and closing ---------------------------------------------------

TEST_F(ViewerTest, MissingFileSaysSoAndLeavesTheScreen) {
    const Backdrop backdrop = paintBackdrop();
    EXPECT_EQ(viewFile("mirl.doc", 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue), 0);
    EXPECT_EQ(messageNow(), "Unable to open file mirl.doc.");
    EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency});
    // Everything but the message line is as it was; no key was read.
    EXPECT_EQ(std::memcmp(backdrop.cells.data(), textScreenMemory, 24 * 160), 0);
    EXPECT_EQ(biosCursorShape(), backdrop.cursorShape);
    EXPECT_TRUE(spy.screens.empty());
}

// Pipes and devices are refused at once, with their own message (an alarm
// ends a test whose open waits for a writer or whose read never ends).
TEST_F(ViewerTest, PipesAndDevicesAreRefusedAndLeaveTheScreen) {
    ASSERT_EQ(mkfifo((directory / "pipe.doc").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", directory / "zero.doc");
    alarm(30);
    for (const std::string name : {"pipe.doc", "zero.doc"}) {
        const Backdrop backdrop = paintBackdrop();
        EXPECT_EQ(viewFile(name.c_str(), 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue), 0);
        EXPECT_EQ(messageNow(), "Unable to view " + name + ": not a file.");
        EXPECT_EQ(std::memcmp(backdrop.cells.data(), textScreenMemory, 24 * 160), 0);
    }
    alarm(0);
    EXPECT_TRUE(spy.screens.empty()) << "no key was read";
}

TEST_F(ViewerTest, EscReturnsWithTheScreenAndCursorAsBefore) {
    const Backdrop backdrop = paintBackdrop();
    EXPECT_EQ(view(numberedLines(30), {keyPgDn, keyRight, 'q', keyEsc}), 1);
    EXPECT_EQ(lastKey, keyEsc);
    // The window's rows come back; the message line is left cleared.
    expectBackdrop(backdrop, 24);
    EXPECT_EQ(messageNow(), "");
    expectScriptUsed();
}

TEST_F(ViewerTest, DrawsTheWindowKeyBarAndText) {
    view(numberedLines(3), {});
    const ScreenAtKey& screen = atKey(0);
    EXPECT_EQ(screen.text(1, 1, 1), "\xDA");
    EXPECT_EQ(screen.text(80, 24, 1), "\xD9");
    const std::string title = " Mirl Depthmaker ";
    EXPECT_EQ(screen.text(1 + (80 - static_cast<int>(title.size())) / 2, 1,
                          static_cast<int>(title.size())),
              title);
    EXPECT_EQ(screen.text(3, 24, 76), keyBar);
    EXPECT_EQ(screen.attribute(3, 24), hotColour);  // "<"
    EXPECT_EQ(screen.attribute(6, 24), hotColour);  // ">"
    EXPECT_EQ(screen.attribute(7, 24), textColour); // the line between
    EXPECT_EQ(textRow(0, 1), padded("line 001"));
    EXPECT_EQ(textRow(0, 3), padded("line 003"));
    EXPECT_EQ(textRow(0, 4), std::string(textColumns, ' ')); // beyond the file
    EXPECT_EQ(screen.attribute(2, 2), textColour);
    EXPECT_EQ(screen.attribute(79, 23), textColour);
    EXPECT_EQ(screen.text(1, 2, 1), "\xB3"); // the side frame stays
}

TEST_F(ViewerTest, FullWidthWindowCoversTheSideFramesAndNarrowOnesHaveNoKeyBar) {
    makeFile("doc.txt", std::string(100, 'w') + "\r\n");
    press(keyEsc);
    viewFile("doc.txt", 1, 1, 0, 24, "HH", "T", paperBlue);
    EXPECT_EQ(atKey(0).text(1, 2, 80), std::string(80, 'w'));
    EXPECT_EQ(atKey(0).text(3, 24, 76), keyBar);

    press(keyEsc);
    viewFile("doc.txt", 5, 3, 40, 10, "NN", "T", paperBlue);
    EXPECT_EQ(atKey(1).text(6, 4, 38), std::string(38, 'w'));
    EXPECT_EQ(atKey(1).text(5, 4, 1), "\xB3");
    EXPECT_EQ(atKey(1).text(7, 12, 10), std::string(10, '\xC4'));
}

// ---- Paging ----------------------------------------------------------------

TEST_F(ViewerTest, ShortFileIsItsOwnLastPage) {
    view(numberedLines(3), {keyDown, keyPgDn, keyUp, keyPgUp, keyCtrlPgDn, 'x'});
    EXPECT_EQ(message(atKey(1)), "End of file.");
    EXPECT_EQ(message(atKey(2)), "End of file.");
    EXPECT_EQ(message(atKey(3)), "Beginning of file");
    EXPECT_EQ(message(atKey(4)), "Beginning of file");
    for (size_t n = 0; n <= 6; ++n) EXPECT_EQ(topLine(n), "line 001") << "at key " << n;
    EXPECT_EQ(message(atKey(6)), "") << "a key clears the message";
}

struct PageCase {
    const char* name;
    int lines;
    Keys keys; // before a final Esc
    int expectedTop;
    const char* expectedMessage; // at the final Esc
};

class ViewerPaging : public ViewerTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ViewerPaging, ReachesTheExpectedTopLine) {
    view(numberedLines(GetParam().lines), GetParam().keys);
    const size_t last = GetParam().keys.codes.size();
    EXPECT_EQ(topLine(last), lineNumber(GetParam().expectedTop));
    EXPECT_EQ(message(atKey(last)), GetParam().expectedMessage);
    expectScriptUsed();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerPaging,
    ::testing::Values(
        PageCase{"PgDnMovesTwentyOneLines", 100, keyPgDn, 22, ""},
        PageCase{"PgDnLandingExactlyOnTheLastPageIsSilent", 43, keyPgDn, 22, ""},
        PageCase{"PgDnAtTheLastPageSaysSo", 43, {keyPgDn, keyPgDn}, 22, "End of file."},
        PageCase{"PgDnShortOfAPageStopsAtTheLastPage", 44, {keyPgDn, keyPgDn}, 23, "End of file."},
        PageCase{"DownMovesOneLine", 30, {keyDown, keyDown}, 3, ""},
        PageCase{"DownStopsAtTheLastPage", 24, {keyDown, keyDown, keyDown}, 3, "End of file."},
        PageCase{"UpMovesBackOneLine", 30, {keyDown, keyDown, keyUp}, 2, ""},
        PageCase{"PgUpMovesTwentyOneLines", 100, {keyPgDn, keyPgDn, keyPgUp}, 22, ""},
        PageCase{"PgUpShortOfAPageStopsAtTheTop",
                 100,
                 {keyDown, keyDown, keyPgUp},
                 1,
                 "Beginning of file"},
        PageCase{"CtrlPgDnGoesToTheLastPage", 100, keyCtrlPgDn, 79, ""},
        PageCase{"CtrlPgUpGoesToTheTop", 100, {keyCtrlPgDn, keyCtrlPgUp}, 1, ""},
        PageCase{"UpFromTheLastPage", 100, {keyCtrlPgDn, keyUp}, 78, ""},
        PageCase{"OtherKeysOnlyRedraw", 100, {keyDown, 'x', keyF1, keyIns}, 2, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ViewerTest, LastPageEndsWithTheLastLine) {
    view(numberedLines(100), keyCtrlPgDn);
    EXPECT_EQ(bottomLine(1), "line 100");
}

TEST_F(ViewerTest, LastLineWithoutLineEndIsShown) {
    view(numberedLines(40) + "tail", keyCtrlPgDn);
    EXPECT_EQ(bottomLine(1), "tail");
    EXPECT_EQ(topLine(1), "line 020");
}

TEST_F(ViewerTest, BareLineFeedsShowLineByLine) {
    view(numberedLines(40, "\n"), {keyDown, keyCtrlPgDn});
    EXPECT_EQ(topLine(0), "line 001");
    EXPECT_EQ(trimmed(textRow(0, 2)), "line 002");
    EXPECT_EQ(topLine(1), "line 002");
    EXPECT_EQ(topLine(2), "line 019");
    EXPECT_EQ(bottomLine(2), "line 040");
}

TEST_F(ViewerTest, EmptyFileShowsABlankPage) {
    view("", {keyDown, keyUp, keyEnd});
    EXPECT_EQ(textRow(0, 1), std::string(textColumns, ' '));
    EXPECT_EQ(message(atKey(1)), "End of file.");
    EXPECT_EQ(message(atKey(2)), "Beginning of file");
}

// ---- Sideways ----------------------------------------------------------------

// A 200-character line: "0123456789" over and over.
std::string digits(int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += static_cast<char>('0' + i % 10);
    return out;
}

struct SidewaysCase {
    const char* name;
    Keys keys;
    int expectedOffset;
};

class ViewerSideways : public ViewerTest, public ::testing::WithParamInterface<SidewaysCase> {};

TEST_P(ViewerSideways, ShowsTheLineFromTheColumnOffset) {
    const std::string line = digits(200);
    view(line + "\r\nshort\r\n", GetParam().keys);
    const size_t last = GetParam().keys.codes.size();
    EXPECT_EQ(textRow(last, 1),
              padded(line.substr(static_cast<size_t>(GetParam().expectedOffset), textColumns)));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewerSideways,
    ::testing::Values(SidewaysCase{"CutAtTheRightEdge", {}, 0},
                      SidewaysCase{"RightByOne", {keyRight, keyRight}, 2},
                      SidewaysCase{"LeftByOne", {keyRight, keyRight, keyLeft}, 1},
                      SidewaysCase{"LeftNeverBelowZero", {keyRight, keyLeft, keyLeft}, 0},
                      SidewaysCase{"TabByAFifth", {keyTab, keyTab}, 30},
                      SidewaysCase{"ShiftTabBack", {keyTab, keyTab, keyShiftTab}, 15},
                      SidewaysCase{"ShiftTabNeverBelowZero", {keyRight, keyShiftTab}, 0},
                      SidewaysCase{"EndShowsTheEndOfTheLongestLine", keyEnd, 122},
                      SidewaysCase{"EndNeverMovesLeft", {Keys::repeat(keyTab, 9), keyEnd}, 135},
                      SidewaysCase{"HomeGoesBack", {keyTab, keyEnd, keyHome}, 0}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ViewerTest, RightHasNoLimitAndShowsBlankRows) {
    view("abc\r\n", {Keys::repeat(keyRight, 300)});
    EXPECT_EQ(textRow(300, 1), std::string(textColumns, ' '));
}

TEST_F(ViewerTest, LinesEndingWithinTheSkippedColumnsShowBlank) {
    view("abc\r\nabcdefgh\r\nab\r\n\r\nabcd\r\n", {keyRight, keyRight, keyRight, keyRight});
    EXPECT_EQ(textRow(3, 1), padded("")); // exactly columnOffset characters
    EXPECT_EQ(textRow(3, 2), padded("defgh"));
    EXPECT_EQ(textRow(3, 3), padded("")); // shorter
    EXPECT_EQ(textRow(3, 4), padded("")); // empty
    EXPECT_EQ(textRow(3, 5), padded("d"));
    EXPECT_EQ(textRow(4, 5), padded(""));
    EXPECT_EQ(textRow(4, 6), padded("")) << "the rows after the file stay blank";
}

TEST_F(ViewerTest, EndMeasuresTheLinesOfThePageOnly) {
    std::string content = digits(100) + "\r\n";
    content += numberedLines(30);
    content += digits(300) + "\r\n";
    view(content, {keyEnd, keyHome, keyCtrlPgDn, keyEnd});
    EXPECT_EQ(textRow(1, 1), digits(100).substr(22, textColumns));
    EXPECT_EQ(textRow(4, textRows), digits(300).substr(222, textColumns));
}

// ---- Lines beyond the longest -------------------------------------------------

// A line longer than longestLineBytes shows as lines of that length, for
// moving and drawing alike; the line after it is a line of its own.
TEST_F(ViewerTest, LinesBeyondTheLongestShowAsLinesOfTheLongest) {
    const auto piece = [](char first) {
        return first + std::string(static_cast<size_t>(longestLineBytes) - 1, '.');
    };
    const std::string content =
        piece('a') + piece('b') + "c.........\r\nend\r\n" + numberedLines(30);
    view(content, {keyDown, keyDown, keyUp, keyCtrlPgUp, keyTab});
    EXPECT_EQ(textRow(0, 1), "a" + std::string(textColumns - 1, '.'));
    EXPECT_EQ(textRow(0, 2), "b" + std::string(textColumns - 1, '.'));
    EXPECT_EQ(textRow(0, 3), padded("c........."));
    EXPECT_EQ(textRow(0, 4), padded("end"));
    EXPECT_EQ(topLine(1)[0], 'b');
    EXPECT_EQ(topLine(2)[0], 'c');
    EXPECT_EQ(topLine(3)[0], 'b') << "Up comes back to the piece Down went from";
    EXPECT_EQ(topLine(4)[0], 'a');
    EXPECT_EQ(textRow(5, 3),
              padded("c.........").substr(textColumns / 5) + std::string(textColumns / 5, ' '));
}

// Two gigabytes without a line feed answer every key (the alarm ends a
// test that reads the whole file for one).
TEST_F(ViewerTest, TwoGigabytesWithoutLineFeedsAnswerEveryKey) {
    makeFile("doc.txt", "x");
    std::filesystem::resize_file(directory / "doc.txt", (std::uintmax_t{1} << 31) - 1);
    press({keyCtrlPgDn, keyEnd, keyUp, keyPgUp, keyPgDn, keyDown, keyHome, keyCtrlPgUp, keyEsc});
    alarm(15);
    EXPECT_EQ(viewFile("doc.txt", 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue), 1);
    alarm(0);
    expectScriptUsed();
    EXPECT_EQ(textRow(8, 1)[0], 'x') << "Ctrl+PgUp is back at the top";
}

// A quit signal during a search of a huge file ends the program at the
// next block it reads, not when the whole file has been read: the third
// read of the search asks for the quit, the sixth would show the search
// went on.
int readsOfTheSearch = 0;
int quitAtTheThirdRead(dos::Operation operation, const std::string&) {
    if (operation != dos::Operation::read) return 0;
    ++readsOfTheSearch;
    if (readsOfTheSearch == 3) requestQuit(SIGTERM);
    if (readsOfTheSearch == 6) std::_Exit(99);
    return 0;
}

TEST_F(ViewerTest, AQuitSignalEndsASearchAtTheNextBlock) {
    makeFile("doc.txt", "x");
    std::filesystem::resize_file(directory / "doc.txt", (std::uintmax_t{1} << 31) - 1);
    EXPECT_EXIT(
        {
            FILE* file = dos::fopen("doc.txt", "rb");
            if (!file) std::_Exit(98);
            dos::setFaultHook(quitAtTheThirdRead);
            int32_t top = 0;
            int32_t columnOffset = 0;
            findText(file, 0, "not there", "Y", columnOffset, 2, 2, 78, 22, top);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

// ---- Bytes as glyphs ---------------------------------------------------------

TEST_F(ViewerTest, CtrlZShowsExceptAsTheVeryLastByte) {
    view("one\x1atwo\r\nlast\x1a", {});
    EXPECT_EQ(textRow(0, 1), padded("one\x1atwo"));
    EXPECT_EQ(textRow(0, 2), padded("last"));
}

TEST_F(ViewerTest, CtrlZAloneAfterTheLastLineShowsAsABlankRow) {
    view("one\r\n\x1a", {});
    EXPECT_EQ(textRow(0, 1), padded("one"));
    EXPECT_EQ(textRow(0, 2), padded(""));
}

TEST_F(ViewerTest, EscapeSequencesAndControlBytesReachScreenMemoryAsBytes) {
    const std::string hostile = "\x1b[2J\x1b[H\x1b]0;owned\x07\x1b[31mred\x9b"
                                "6n\x08\x7f\xff\x01\t";
    view(hostile + "\r\n" + hostile + "\n", {});
    EXPECT_EQ(textRow(0, 1), padded(hostile));
    EXPECT_EQ(textRow(0, 2), padded(hostile));
    for (size_t i = 0; i < hostile.size(); ++i)
        EXPECT_EQ(atKey(0).attribute(2 + static_cast<int>(i), 2), textColour);
}

// ---- Search ------------------------------------------------------------------

// Ctrl+S, the text and Enter, then the case field: keep its value (Enter),
// or type a new answer over it.
Keys search(const char* text, const char* answer = nullptr) {
    Keys keys{keyCtrlS, text, keyEnter};
    if (answer) keys = {keys, keyDel, answer};
    return {keys, keyEnter};
}

struct SearchCase {
    const char* name;
    std::string content;
    Keys keys;
    int expectedTop;     // line number (1-based) shown at the top
    int highlightColumn; // screen column of the highlight, 0: none
    int highlightWidth;
    const char* expectedMessage;
};

class ViewerSearch : public ViewerTest, public ::testing::WithParamInterface<SearchCase> {};

std::string searchFile() {
    return "first line\r\nsecond\r\nxxABCxx\r\nabc here\r\naab\r\nlast abc\r\n";
}

TEST_P(ViewerSearch, PutsTheHitAtTheTopAndHighlightsIt) {
    view(GetParam().content, GetParam().keys);
    const size_t last = GetParam().keys.codes.size();
    const ScreenAtKey& screen = atKey(last);
    std::vector<std::string> lines;
    {
        std::string content = GetParam().content;
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            std::string line = content.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            start = end + 1;
        }
    }
    EXPECT_EQ(trimmed(textRow(last, 1)).substr(0, 10),
              trimmed(lines[static_cast<size_t>(GetParam().expectedTop - 1)]).substr(0, 10));
    EXPECT_EQ(message(screen), GetParam().expectedMessage);
    for (int col = 2; col <= 79; ++col) {
        const bool lit = col >= GetParam().highlightColumn &&
                         col < GetParam().highlightColumn + GetParam().highlightWidth;
        EXPECT_EQ(screen.attribute(col, 2), lit ? reverseColour : textColour) << "column " << col;
    }
    expectScriptUsed();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerSearch,
    ::testing::Values(
        SearchCase{"IgnoringCaseFindsUpperCase", searchFile(), search("abc"), 3, 4, 3, ""},
        SearchCase{"ExactCaseSkipsUpperCase", searchFile(), search("abc", "Y"), 4, 2, 3, ""},
        SearchCase{"HitInTheTopLineIsFoundThere", searchFile(), search("first"), 1, 2, 5, ""},
        SearchCase{"SearchingAgainFindsTheSameHit",
                   searchFile(),
                   {search("abc"), keyCtrlS, keyEnter, keyEnter},
                   3,
                   4,
                   3,
                   ""},
        SearchCase{"DownThenAgainFindsTheNextHit",
                   searchFile(),
                   {search("abc"), keyDown, keyCtrlS, keyEnter, keyEnter},
                   4,
                   2,
                   3,
                   ""},
        SearchCase{"TextAfterAPartialMatch", "zz\r\naab\r\n", search("ab"), 2, 3, 2, ""},
        SearchCase{"NotFoundLeavesThePage",
                   searchFile() + numberedLines(30),
                   {keyDown, search("nowhere")},
                   2,
                   0,
                   0,
                   "Not found"},
        SearchCase{"EmptyTextIsNotFound", searchFile(), search(""), 1, 0, 0, "Not found"},
        SearchCase{"EscOnTheTextStillAsksTheCase",
                   searchFile(),
                   {keyCtrlS, keyEsc, keyEnter},
                   1,
                   0,
                   0,
                   "Not found"},
        SearchCase{"BareLineFeedLines", "one\ntwo\nthree four\n", search("four"), 3, 8, 4, ""},
        SearchCase{"HighBytesCompareAsTheyAre", "x\r\nna\xefve\r\n", search("\xef"), 2, 4, 1, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(ViewerTest, OnlyAnUpperCaseYMakesTheSearchExact) {
    makeFile("doc.txt", "one\r\nxABC\r\nabc\r\n");
    FILE* file = dos::fopen("doc.txt", "rb");
    ASSERT_NE(file, nullptr);
    struct Answer {
        const char* answer;
        int32_t expectedTop;
    };
    for (const Answer& answer :
         {Answer{"Y", 11}, Answer{"y", 5}, Answer{"N", 5}, Answer{"", 5}, Answer{"Yes", 11}}) {
        int32_t top = 0;
        int32_t columnOffset = 0;
        EXPECT_EQ(findText(file, 0, "abc", answer.answer, columnOffset, 2, 2, 78, 22, top), 1);
        EXPECT_EQ(top, answer.expectedTop) << "answer '" << answer.answer << "'";
    }
    dos::fclose(file);
}

// Where a search from `start` must find `text` in `content`, by the rule:
// the first place at or after start where every byte matches (ASCII
// letters of either case alike unless exact); the hit's line starts after
// the last line feed between start and the hit; the column offset moves
// to show it. top -1: not found.
struct ExpectedHit {
    int32_t top = -1;
    int32_t columnOffset = 0;
};
ExpectedHit hitByRule(const std::string& content, std::size_t start, const std::string& text,
                      bool exact, int32_t columnOffset) {
    const auto fold = [exact](char c) {
        return !exact && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    for (std::size_t at = start; at + text.size() <= content.size(); ++at) {
        bool same = true;
        for (std::size_t k = 0; k < text.size() && same; ++k)
            same = fold(content[at + k]) == fold(text[k]);
        if (!same) continue;
        const std::size_t lineFeed = at > start ? content.rfind('\n', at - 1) : std::string::npos;
        const std::size_t lineStart =
            lineFeed == std::string::npos || lineFeed < start ? start : lineFeed + 1;
        const auto hitStart = static_cast<int32_t>(at - lineStart);
        const auto hitEnd = static_cast<int32_t>(hitStart + text.size());
        ExpectedHit hit{static_cast<int32_t>(lineStart), columnOffset};
        if (hit.columnOffset + textColumns < hitEnd) hit.columnOffset = hitEnd - textColumns;
        if (hitStart < hit.columnOffset) hit.columnOffset = hitStart;
        return hit;
    }
    return {-1, columnOffset}; // nothing moves
}

// A search reads the file in blocks of 64 KB from its start: hits that lie
// across a block's end (whole, cut anywhere, of either case), line feeds
// just before them and at a block's end, a partial hit at a block's end,
// a hit that ends the file and one that does not fit in it.
TEST_F(ViewerTest, SearchFindsHitsAcrossTheBlocksItReadsTheFileIn) {
    constexpr std::size_t block = 64 * 1024;
    // Filler of short lines that never holds the text in either case.
    std::string filler;
    for (int line = 0; filler.size() < 3 * block + 3000; ++line)
        filler += "row " + std::to_string(line) + " of filler text, bare lines.\r\n";
    struct Case {
        std::size_t start;       // where the search starts
        std::ptrdiff_t placedAt; // where the hit goes, from start + a block
        const char* placed;      // what is written there
        const char* text;        // what is searched for
        bool exact;
    };
    const Case cases[] = {
        {0, -6, "NeEdLe", "needle", false},
        {0, -5, "NeEdLe", "needle", false},
        {0, -3, "needle", "needle", true},
        {0, -1, "needle", "needle", true},
        {0, 0, "NEEDLE", "needle", false},
        {0, 1, "needle", "NEEDLE", false},
        {0, -3, "NEEDLE", "needle", true},
        {33, -2, "needle", "needle", true},
        {33, block - 4, "nEEDle", "Needle", false},
        {33, -1, "\nneedle", "needle", true},
        {0, -1, "\n", "row", true},
        {0, -4, "need", "needle", true},
        {0, 2 * static_cast<std::ptrdiff_t>(block) + 2000, "needle", "needle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " placed at " << c.placedAt
                                        << " '" << c.placed << "' searching '" << c.text << "'");
        std::string content = filler;
        const std::size_t at = c.start + block + static_cast<std::size_t>(c.placedAt);
        content.replace(at, std::strlen(c.placed), c.placed);
        makeFile("big.txt", content);
        FILE* file = dos::fopen("big.txt", "rb");
        ASSERT_NE(file, nullptr);
        int32_t top = 7, columnOffset = 3;
        const int result =
            findText(file, static_cast<int32_t>(c.start), c.text, c.exact ? "Y" : "N", columnOffset,
                     2, 2, textColumns, textRows, top);
        dos::fclose(file);
        const ExpectedHit expected = hitByRule(content, c.start, c.text, c.exact, 3);
        EXPECT_EQ(result, expected.top >= 0 ? 1 : 0);
        EXPECT_EQ(top, expected.top >= 0 ? expected.top : 7);
        EXPECT_EQ(columnOffset, expected.columnOffset);
    }
    // The text as the file's last bytes, and a text the file ends in the middle of.
    for (const char* ending : {"needle", "need"}) {
        SCOPED_TRACE(ending);
        const std::string content = filler + ending;
        makeFile("big.txt", content);
        FILE* file = dos::fopen("big.txt", "rb");
        ASSERT_NE(file, nullptr);
        int32_t top = 7, columnOffset = 0;
        const int result =
            findText(file, 0, "needle", "Y", columnOffset, 2, 2, textColumns, textRows, top);
        dos::fclose(file);
        const ExpectedHit expected = hitByRule(content, 0, "needle", true, 0);
        EXPECT_EQ(result, expected.top >= 0 ? 1 : 0);
        EXPECT_EQ(top, expected.top >= 0 ? expected.top : 7);
    }
}

// Every byte folds as the rule has it: only a-z meet their capitals.
TEST_F(ViewerTest, SearchIgnoringCaseFoldsOnlyTheAsciiLetters) {
    std::string content;
    for (int c = 1; c < 256; ++c) content += static_cast<char>(c);
    for (int c = 1; c < 256; ++c) {
        const std::string text(1, static_cast<char>(c));
        SCOPED_TRACE(testing::Message() << "byte " << c);
        makeFile("bytes.txt", content);
        FILE* file = dos::fopen("bytes.txt", "rb");
        ASSERT_NE(file, nullptr);
        int32_t top = 0, columnOffset = 0;
        findText(file, 0, text.c_str(), "N", columnOffset, 2, 2, textColumns, textRows, top);
        dos::fclose(file);
        const ExpectedHit expected = hitByRule(content, 0, text, false, 0);
        EXPECT_EQ(top, expected.top);
        EXPECT_EQ(columnOffset, expected.columnOffset);
    }
}

TEST_F(ViewerTest, SearchBoxAsksForTheTextAndTheCase) {
    const Backdrop backdrop = paintBackdrop();
    view(searchFile(), {keyCtrlS, 'a', keyEnter, keyEnter});
    const ScreenAtKey& asking = atKey(1);
    EXPECT_EQ(asking.text(15, 15, 1), "\xC9");
    EXPECT_EQ(asking.text(54, 18, 1), "\xBC");
    EXPECT_NE(asking.rowText(15).find(" Search For "), std::string::npos);
    const ScreenAtKey& caseQuestion = atKey(3);
    EXPECT_EQ(caseQuestion.text(16, 17, 27), "Case Sensensitive (Y/N) : N");
    EXPECT_EQ(caseQuestion.text(16, 16, 1), "a");
    expectBackdrop(backdrop, 24);
}

TEST_F(ViewerTest, SearchBoxShowsTheCursorAndPutsBackWhatItCovered) {
    CursorShapeSpy cursorSpy;
    cursorSpy.inner = spy.inner;
    setConsoleBackend(&cursorSpy);
    biosSetCursorShape(normalCursorShape);
    makeFile("doc.txt", numberedLines(30));
    press({keyCtrlS, 'z', keyEnter, keyEsc, keyDown, keyEsc});
    viewFile("doc.txt", 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue);
    setConsoleBackend(&spy);
    const std::vector<uint16_t> expected = {hiddenCursorShape, normalCursorShape,
                                            normalCursorShape, normalCursorShape,
                                            hiddenCursorShape, hiddenCursorShape};
    EXPECT_EQ(cursorSpy.shapes, expected);
    EXPECT_EQ(biosCursorShape(), normalCursorShape);
}

TEST_F(ViewerTest, EscOnTheCaseQuestionKeepsTheViewerOpenWithoutSearching) {
    view(numberedLines(30), {keyDown, keyCtrlS, "line 020", keyEnter, keyEsc, keyDown});
    // The box is gone and the page drawn again at the same line.
    EXPECT_EQ(topLine(12), "line 002");
    EXPECT_EQ(message(atKey(12)), "");
    EXPECT_EQ(atKey(12).text(15, 15, 40), textRow(12, 14).substr(13, 40));
    EXPECT_EQ(atKey(12).text(2, 16, 8), "line 016");
    EXPECT_EQ(topLine(13), "line 003") << "the viewer still takes keys";
    EXPECT_EQ(lastKey, keyEsc);
    expectScriptUsed();
}

TEST_F(ViewerTest, HitBeyondTheRightEdgeScrollsItIntoView) {
    const std::string line = std::string(100, '.') + "needle";
    view("top\r\n" + line + "\r\n", search("needle"));
    const ScreenAtKey& screen = atLastKey();
    // The hit ends at the right edge: columnOffset 106 - 78 = 28.
    EXPECT_EQ(textRow(spy.screens.size() - 1, 1), line.substr(28, textColumns));
    for (int col = 74; col <= 79; ++col) EXPECT_EQ(screen.attribute(col, 2), reverseColour);
    EXPECT_EQ(screen.attribute(73, 2), textColour);
}

TEST_F(ViewerTest, HitLeftOfTheViewComesBackIntoIt) {
    view("top\r\nab needle\r\n", {Keys::repeat(keyTab, 2), search("needle")});
    // Scrolled 30 right; the hit at column 3 of its line is brought back
    // so that it starts at the left edge.
    const size_t last = spy.screens.size() - 1;
    EXPECT_EQ(textRow(last, 1), padded("needle"));
    for (int col = 2; col <= 7; ++col) EXPECT_EQ(atLastKey().attribute(col, 2), reverseColour);
}

TEST_F(ViewerTest, SearchKeepsTheHorizontalScrollWhenTheHitIsInView) {
    view("top\r\n" + digits(60) + "key\r\n", {Keys::repeat(keyRight, 5), search("key")});
    const size_t last = spy.screens.size() - 1;
    EXPECT_EQ(textRow(last, 1), padded((digits(60) + "key").substr(5)));
    EXPECT_EQ(atLastKey().attribute(2 + 60 - 5, 2), reverseColour);
}

TEST_F(ViewerTest, BelowTheLastPageDownGoesOnToTheLastLineOnly) {
    // A search can put a line below the last page at the top; Down and
    // PgDn then go on line by line to the file's last line and no further.
    view(numberedLines(30), {search("line 028"), keyDown, keyDown, keyDown, keyPgDn});
    const size_t afterSearch = search("line 028").codes.size(); // the first Down
    EXPECT_EQ(topLine(afterSearch), "line 028");
    EXPECT_EQ(topLine(afterSearch + 1), "line 029");
    EXPECT_EQ(topLine(afterSearch + 2), "line 030");
    EXPECT_EQ(message(atKey(afterSearch + 2)), "");
    EXPECT_EQ(topLine(afterSearch + 3), "line 030");
    EXPECT_EQ(message(atKey(afterSearch + 3)), "End of file.");
    EXPECT_EQ(topLine(afterSearch + 4), "line 030");
    EXPECT_EQ(message(atKey(afterSearch + 4)), "End of file.");
}

TEST_F(ViewerTest, PgDnBelowTheLastPageStopsAtTheLastLine) {
    view(numberedLines(100), {search("line 090"), keyPgDn});
    const size_t afterPgDn = search("line 090").codes.size() + 1;
    EXPECT_EQ(topLine(afterPgDn), "line 100");
    EXPECT_EQ(message(atKey(afterPgDn)), "End of file.");
}

TEST_F(ViewerTest, SearchTextAndCaseLastForTheCallOnly) {
    view(searchFile(), search("abc", "Y"));
    // A new call starts with an empty text and the answer N.
    view(searchFile(), {keyCtrlS, keyEnter, keyEnter});
    EXPECT_EQ(message(atLastKey()), "Not found");
    const size_t caseKey = spy.screens.size() - 2;
    EXPECT_EQ(atKey(caseKey).text(16, 17, 27), "Case Sensensitive (Y/N) : N");
}

} // namespace
