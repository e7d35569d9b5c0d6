// The directory picker on directories the tests lay out: the results for
// files and directories, the sort and the drop of the directory's own
// entries, the grid and its keys, the failures and the screen put back.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browse/directory_picker.h"
#include "browse_fixture.h"

namespace {

constexpr const char* noFileText = "No file(s) or path not found - press any key.";
// Two attributes tell the selected entry from the others. The screen tests check both, so a
// highlight left behind after a move fails as surely as one that is missing.
constexpr uint8_t reverseColour = 0x5F;
constexpr uint8_t entryColour = 0x07; // attrNormal's foreground over attrBlack

// Grid cell of page position p.
int cellColumn(int p) {
    // Cells start every 14 columns, at 12, 26, 40 and 54. Entry text takes at most 13 of them,
    // which leaves a blank before the next cell.
    return 12 + 14 * (p % 4);
}
int cellRow(int p) {
    // Integer division gives the row: position 5 is in row 13 at column 26. The tests look at five
    // rows, so a page holds positions 0 to 19.
    return 12 + p / 4;
}

// Shared base of the picker tests. pick() leaves its outcome in buffer and result, and the screens
// recorded at each key are read afterwards through atKey(n), where n counts from 0 and shows the
// screen before that key took effect.
class PickerTest : public BrowseTest {
  protected:
    // Runs the picker on `pattern` with the keys; the buffer afterwards.
    std::string pick(const std::string& pattern, const Keys& keys) {
        // The picker takes its pattern and gives its answer in the same buffer, so each call to
        // pick() has to fill it afresh.
        std::snprintf(buffer, sizeof buffer, "%s", pattern.c_str());
        // Keys are queued first because directoryPicker() reads them itself and returns only when
        // it is done.
        press(keys);
        result = directoryPicker(buffer);
        return buffer;
    }
    // The entry text at page position p of the grid on the given screen.
    static std::string cell(const ScreenAtKey& screen, int p) {
        // Trimming removes the padding, so a cell with no entry compares equal to an empty string.
        return trimmed(screen.text(cellColumn(p), cellRow(p), 13));
    }
    static std::vector<std::string> gridRow(const ScreenAtKey& screen, int row) {
        std::vector<std::string> out;
        // Row 1, for example, collects positions 4 to 7. Positions count from the top of the
        // visible page, not from the first entry of the listing.
        for (int c = 0; c < 4; ++c) out.push_back(cell(screen, row * 4 + c));
        return out;
    }
    // Makes `count` files NAME00.RAW, NAME01.RAW, ...
    void makeNumberedFiles(int count, const char* stem = "f") {
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Four digits with leading zeros make the byte order of the names the same as their
            // numeric order, so entry i of the sorted listing is file i.
            std::snprintf(name, sizeof name, "%s%04d.raw", stem, i);
            makeFile(name);
        }
    }
    // The default stem is a capital here and small in makeNumberedFiles(), because the picker
    // gives names in upper case.
    static std::string numbered(int i, const char* stem = "F") {
        char name[32];
        std::snprintf(name, sizeof name, "%s%04d.RAW", stem, i);
        return name;
    }

    char buffer[pickerResultLength + 1] = "";
    // Starts at a value that no test expects, so a result that was not set cannot pass for 0 or 1.
    int result = -2;
};

// ---- Results -------------------------------------------------------------

TEST_F(PickerTest, FileInADirectoryWithDriveAndPathKeepsThePrefix) {
    makeFile("pics/moon.pcx");
    makeFile("pics/notes.txt");
    const std::string pattern = dosDirectory() + "\\PICS\\*.PCX";
    EXPECT_EQ(pick(pattern, keyEnter), dosDirectory() + "\\PICS\\MOON.PCX");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lastKey, keyEnter);
    expectScriptUsed();
}

TEST_F(PickerTest, DirectoryInADirectoryWithDriveAndPathGivesItsOwnPattern) {
    makeFile("pics/moon.pcx");
    makeDirectory("pics/sub");
    // *SUB sorts ahead of MOON.PCX: it is the first entry.
    EXPECT_EQ(pick(dosDirectory() + "\\PICS\\*.*", keyEnter),
              dosDirectory() + "\\PICS\\.\\SUB\\*.*");
    EXPECT_EQ(result, 1);
}

struct ResultCase {
    const char* name;
    std::vector<const char*> files;
    std::vector<const char*> directories;
    const char* pattern;
    Keys keys;
    // The whole content of the buffer after the call, prefix included.
    const char* expected;
};

class PickerResult : public PickerTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(PickerResult, IsThePrefixAndTheChosenEntry) {
    for (const char* file : GetParam().files) makeFile(file);
    for (const char* dir : GetParam().directories) makeDirectory(dir);
    EXPECT_EQ(pick(GetParam().pattern, GetParam().keys), GetParam().expected);
    EXPECT_EQ(result, 1);
    expectScriptUsed();
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PickerResult,
    ::testing::Values(
        ResultCase{"NoPrefixDirectory", {"a.txt"}, {"data"}, "*.*", keyEnter, ".\\DATA\\*.*"},
        ResultCase{"NoPrefixFile", {"moon.pcx"}, {}, "*.PCX", keyEnter, "MOON.PCX"},
        ResultCase{"DriveOnly", {"x.raw"}, {}, "A:*.RAW", keyEnter, "A:X.RAW"},
        ResultCase{"DriveOnlyDirectory", {}, {"sub"}, "A:*.*", keyEnter, "A:.\\SUB\\*.*"},
        ResultCase{
            "RelativePath", {"pics/moon.pcx"}, {}, "PICS\\*.PCX", keyEnter, "PICS\\MOON.PCX"},
        ResultCase{
            "SlashSeparates", {"pics/moon.pcx"}, {}, "PICS/*.PCX", keyEnter, "PICS/MOON.PCX"},
        ResultCase{"DirectoryWhateverTheFilePart",
                   {"pics/a.pcx"},
                   {"pics/deep.pcx"},
                   "PICS\\*.PCX",
                   keyEnter,
                   "PICS\\.\\DEEP.PCX\\*.*"},
        ResultCase{"SecondEntry", {"a.raw", "b.raw"}, {}, "*.RAW", {keyRight, keyEnter}, "B.RAW"},
        ResultCase{"LongNameWhole",
                   {"a-very-long-file-name.raw"},
                   {},
                   "*.RAW",
                   keyEnter,
                   "A-VERY-LONG-FILE-NAME.RAW"},
        ResultCase{
            "FileNamedLikeADirectoryEntry", {"*odd.raw"}, {}, "*.RAW", keyEnter, "*ODD.RAW"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PickerTest, EscPutsThePatternBackWhereverTheSelectionIs) {
    makeFile("a.raw");
    makeFile("b.raw");
    makeDirectory("dir");
    // The listing is *DIR, A.RAW, B.RAW, so two moves to the right put the selection on the third
    // entry before Esc.
    EXPECT_EQ(pick("*.*", {keyRight, keyRight, keyEsc}), "*.*");
    // Esc gives the same result as a choice. A caller tells them apart by lastKey.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(lastKey, keyEsc);
    expectScriptUsed();
}

TEST_F(PickerTest, ResultTooLongForTheFieldIsRefusedAndTheListingStays) {
    const std::string longName(56, 'd');
    makeDirectory(longName);
    makeFile("z.raw");
    // .\ + 56 + \*.* is 62 characters: Enter is refused with a message and
    // the user moves on to the file.
    EXPECT_EQ(pick("*.*", {keyEnter, keyRight, keyEnter}), "Z.RAW");
    EXPECT_EQ(result, 1);
    // Screen 1 is the one on which the second key was read, so it shows what the refused Enter
    // left behind.
    EXPECT_EQ(message(atKey(1)), "Name too long for the file field");
    EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{beepFrequency});
    expectScriptUsed();
}

TEST_F(PickerTest, ResultOfExactlySixtyCharactersIsTaken) {
    const std::string name(54, 'd'); // .\ + 54 + \*.* = 60
    makeDirectory(name);
    // Together with the 62-character case above, this pins the length check: 60 characters still
    // fit.
    std::string upper(54, 'D');
    EXPECT_EQ(pick("*.*", keyEnter), ".\\" + upper + "\\*.*");
}

// ---- Listing: what is taken and in which order ------------------------------

TEST_F(PickerTest, SortsByBytesWithDirectoriesMarkedAndOwnEntriesDropped) {
    // The star put before directories is 2Ah, below the digits and letters, which is why both
    // directories come ahead of 1.RAW. The count of 8 is six files and two directories, without
    // the dropped own and parent entries.
    for (const char* file : {"b.raw", "a.raw", "1.raw", "ab", "a", "\xC3\xA9.raw"}) makeFile(file);
    for (const char* dir : {"zdir", "0dir"}) makeDirectory(dir);
    pick("*.*", keyEsc);
    const ScreenAtKey& screen = atKey(0);
    EXPECT_EQ(gridRow(screen, 0), (std::vector<std::string>{"*0DIR", "*ZDIR", "1.RAW", "A"}));
    // A prefix sorts first; bytes above 127 after the letters. The UTF-8
    // name is shown in code page 437 (é upper-cased is É, 90h).
    EXPECT_EQ(gridRow(screen, 1), (std::vector<std::string>{"A.RAW", "AB", "B.RAW", "\x90.RAW"}));
    EXPECT_NE(screen.rowText(10).find(" Directory of *.*    8 files "), std::string::npos);
}

// An exclamation mark is 21h and sorts before the star, so the own and parent entries are no
// longer at the head of the list. They are then kept, counted (two files and two entries make 4)
// and can be chosen like other directories.
TEST_F(PickerTest, NameBeforeTheOwnEntryKeepsOwnAndParentEntries) {
    makeFile("!note.txt");
    makeFile("b.raw");
    EXPECT_EQ(pick("*.*", {keyRight, keyEnter}), ".\\.\\*.*");
    const ScreenAtKey& screen = atKey(0);
    EXPECT_EQ(gridRow(screen, 0), (std::vector<std::string>{"!NOTE.TXT", "*.", "*..", "B.RAW"}));
    EXPECT_NE(screen.rowText(10).find("Directory of *.*    4 files"), std::string::npos);
}

TEST_F(PickerTest, DirectoriesWithOtherAttributeBitsAreNeitherListedNorCounted) {
    makeDirectory("locked");
    makeDirectory("open");
    makeDirectory(".hidden");
    // Without write permission the directory carries the read-only bit beside the directory bit,
    // and is passed over. Of the three directories made here one is listed, and the title counts
    // 1.
    chmod((directory / "locked").c_str(), 0555); // read-only: attribute 11h
    pick("*.*", keyEsc);
    const ScreenAtKey& screen = atKey(0);
    EXPECT_EQ(gridRow(screen, 0), (std::vector<std::string>{"*OPEN", "", "", ""}));
    EXPECT_NE(screen.rowText(10).find("Directory of *.*    1 files"), std::string::npos);
}

TEST_F(PickerTest, LongNamesAreCutVisiblyInTheirCell) {
    makeFile("abcdefghijklmnop.raw");
    makeDirectory("abcdefgh.ijk"); // with its * exactly 13 characters
    makeFile("zz.raw");
    pick("*.*", {keyRight, keyEnter});
    const ScreenAtKey& screen = atKey(0);
    EXPECT_EQ(screen.text(cellColumn(0), cellRow(0), 14), "*ABCDEFGH.IJK ");
    // The name has 20 characters: the first 12 are shown and the mark AFh takes the 13th place, so
    // the blank between cells remains.
    EXPECT_EQ(screen.text(cellColumn(1), cellRow(1), 14), "ABCDEFGHIJKL\xAF ");
    // The cut is for display; the result carries the full name.
    EXPECT_EQ(std::string(buffer), "ABCDEFGHIJKLMNOP.RAW");
}

// ---- Screen ----------------------------------------------------------------

TEST_F(PickerTest, DrawsItsWindowsGridAndSelection) {
    makeFile("moon.pcx");
    makeFile("sun.pcx");
    pick("*.PCX", {keyRight, keyEsc});
    const ScreenAtKey& first = atKey(0);
    // Outer window double line at 2,8 .. 79,23; listing single line at
    // 10,10 .. 69,18; key help double line at 3,20 .. 78,22.
    EXPECT_EQ(first.text(2, 8, 1), "\xC9");
    EXPECT_EQ(first.text(79, 23, 1), "\xBC");
    EXPECT_EQ(first.text(10, 10, 1), "\xDA");
    EXPECT_EQ(first.text(69, 18, 1), "\xD9");
    EXPECT_EQ(first.text(3, 20, 1), "\xC9");
    EXPECT_EQ(first.text(78, 22, 1), "\xBC");
    const std::string title = " Directory of *.PCX    2 files ";
    // The listing is 60 columns wide and the title 31 characters, so it starts at 10 + 29 / 2 =
    // 24, the odd column going to the right.
    EXPECT_EQ(first.text(10 + (60 - static_cast<int>(title.size())) / 2, 10,
                         static_cast<int>(title.size())),
              title);
    EXPECT_EQ(first.text(6, 21, 67),
              "<Up>, <Down>, <Right>, <Left> - movements / <Enter>, <Esc> - return");
    EXPECT_EQ(first.attribute(6, 21), 0x17);
    // The grid is black; the selected entry reverse, the others plain.
    EXPECT_EQ(first.attribute(67, 16), 0x00);
    EXPECT_EQ(first.text(12, 12, 8), "MOON.PCX");
    EXPECT_EQ(first.attribute(12, 12), reverseColour);
    EXPECT_EQ(first.attribute(26, 12), entryColour);
    // The highlight is as long as the name, not the cell: MOON.PCX covers columns 12 to 19.
    EXPECT_EQ(first.attribute(20, 12), 0x00); // the blank after the entry
    EXPECT_EQ(message(first), "") << "the searching message is cleared";
    const ScreenAtKey& second = atKey(1);
    EXPECT_EQ(second.attribute(12, 12), entryColour);
    EXPECT_EQ(second.attribute(26, 12), reverseColour);
}

TEST_F(PickerTest, ScreenAndCursorArePutBackOnEveryWayOut) {
    makeFile("a.raw");
    // Painted once and compared after a choice, after Esc and after a pattern without matches, so
    // each call must restore what the next one starts from.
    const Backdrop backdrop = paintBackdrop();
    pick("*.RAW", keyEnter);
    expectBackdrop(backdrop);
    pick("*.RAW", keyEsc);
    expectBackdrop(backdrop);
    // Nothing matches, so the x answers the wait for a key that follows the message.
    pick("*.NONE", 'x');
    expectBackdrop(backdrop);
    expectScriptUsed();
}

TEST_F(PickerTest, CursorIsHiddenWhileTheListingShows) {
    makeFile("a.raw");
    biosSetCursorShape(normalCursorShape);
    CursorShapeSpy shapeSpy;
    // Console calls now go to shapeSpy, with the same backend behind it as spy had. It is a local
    // object, so spy must be installed again before the test ends.
    shapeSpy.inner = spy.inner;
    setConsoleBackend(&shapeSpy);
    pick("*.RAW", keyEsc);
    setConsoleBackend(&spy);
    // One shape is recorded for each key read, and Esc is the one key here. The check has to stop
    // the test on failure, since the next line indexes the vector.
    ASSERT_EQ(shapeSpy.shapes.size(), 1u);
    EXPECT_EQ(shapeSpy.shapes[0], hiddenCursorShape);
    EXPECT_EQ(biosCursorShape(), normalCursorShape);
}

TEST_F(PickerTest, LongPatternTitleIsCutAtItsFrontAndKeepsTheCount) {
    makeFile("moon.pcx");
    std::string pattern;
    for (int i = 0; i < 26; ++i) pattern += ".\\";
    pattern += "*.PCX"; // 57 characters
    // The 52-character prefix and the 8 of MOON.PCX make exactly 60, so the choice is still
    // accepted.
    EXPECT_EQ(pick(pattern, keyEnter), pattern.substr(0, pattern.size() - 5) + "MOON.PCX");
    const std::string top = atKey(0).rowText(10);
    // Corners stay; the title fits between them with a blank either side.
    EXPECT_EQ(top.substr(9, 1), "\xDA");
    EXPECT_EQ(top.substr(68, 1), "\xBF");
    // Index 11 is screen column 12. Between the corners lie 58 columns, and a blank at either side
    // leaves 56 for the title.
    const std::string title = top.substr(11, 56);
    EXPECT_EQ(title.substr(0, 16), "Directory of ...");
    EXPECT_EQ(title.substr(title.size() - 19), "\\.\\*.PCX    1 files");
}

// ---- Keys ----------------------------------------------------------------

struct MoveCase {
    const char* name;
    int entries;
    Keys keys; // then Enter
    // Index in the sorted listing, counted from 0.
    int expected;
};

class PickerMove : public PickerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickerMove, SelectsTheExpectedEntry) {
    makeNumberedFiles(GetParam().entries);
    // A copy, since the parameter is constant and Enter has to be added to confirm the selection.
    Keys keys = GetParam().keys;
    keys.codes.push_back(keyEnter);
    EXPECT_EQ(pick("*.RAW", keys), numbered(GetParam().expected));
    EXPECT_EQ(result, 1);
    expectScriptUsed();
}

// Down adds four, or goes to the last entry when there is none four further on. With 7 entries,
// Down from 3 would need 7 and so lands on 6. With 30, five Downs go 4, 8, 12, 16, 20, scrolling
// at the fifth. With 20, the fifth would need 20 and lands on 19. Left and Right stay within their
// row.
INSTANTIATE_TEST_SUITE_P(
    Grid, PickerMove,
    ::testing::Values(
        MoveCase{"LeftInFirstColumnStays", 7, keyLeft, 0},
        MoveCase{"LeftInRowMoves", 7, {keyRight, keyRight, keyLeft}, 1},
        MoveCase{"RightInFourthColumnStays", 7, {keyRight, keyRight, keyRight, keyRight}, 3},
        MoveCase{"LeftInSecondRowStaysInTheRow", 7, {keyDown, keyLeft}, 4},
        MoveCase{"RightOnTheLastEntryStays", 7, {keyDown, keyRight, keyRight, keyRight}, 6},
        MoveCase{"DownFromFourthColumnToLastEntry", 7, {keyRight, keyRight, keyRight, keyDown}, 6},
        MoveCase{"DownMovesARow", 7, {keyRight, keyDown}, 5},
        MoveCase{"UpInFirstRowStays", 7, {keyRight, keyUp}, 1},
        MoveCase{"UpMovesARow", 7, {keyDown, keyRight, keyUp}, 1},
        MoveCase{"DownWithoutARowBelowGoesToTheLastEntry", 3, {keyDown}, 2},
        MoveCase{"DownScrollsOnTheLastRow", 30, Keys::repeat(keyDown, 5), 20},
        MoveCase{"UpScrollsBack", 30, {Keys::repeat(keyDown, 6), Keys::repeat(keyUp, 6)}, 0},
        MoveCase{"ExactlyTwentyDownFromLastRow", 20, Keys::repeat(keyDown, 5), 19},
        MoveCase{"BadKeysMoveNothing", 30, {keyDown, keyPgDn, keyPgUp, keyHome, keyEnd, 'x'}, 4}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The fifth Down finds no entry 20 and selects 19, yet the page still scrolls by one row. Entry 4
// is then at the top, and entry 19 at page position 15.
TEST_F(PickerTest, ExactlyTwentyEntriesDownFromLastRowScrollsIntoAnEmptyRow) {
    makeNumberedFiles(20);
    pick("*.RAW", {Keys::repeat(keyDown, 5), keyEnter});
    const ScreenAtKey& last = atLastKey(); // the screen Enter was read on
    EXPECT_EQ(gridRow(last, 0),
              (std::vector<std::string>{numbered(4), numbered(5), numbered(6), numbered(7)}));
    EXPECT_EQ(gridRow(last, 3),
              (std::vector<std::string>{numbered(16), numbered(17), numbered(18), numbered(19)}));
    EXPECT_EQ(gridRow(last, 4), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(last.attribute(cellColumn(15), cellRow(15)), reverseColour);
    EXPECT_EQ(std::string(buffer), numbered(19));
}

TEST_F(PickerTest, ScrollingRedrawsTheWholeGrid) {
    makeNumberedFiles(22);
    pick("*.RAW", {Keys::repeat(keyDown, 5), keyUp, keyUp, keyUp, keyUp, keyUp, keyEsc});
    const ScreenAtKey& scrolled = atKey(5);
    // Before the scroll this row held entries 16 to 19. The two empty cells show that old text is
    // wiped where the new row has no entry.
    EXPECT_EQ(gridRow(scrolled, 4), (std::vector<std::string>{numbered(20), numbered(21), "", ""}));
    // Five Ups lead from entry 20 back to 0, and the page scrolls back with them.
    const ScreenAtKey& back = atLastKey();
    EXPECT_EQ(gridRow(back, 0),
              (std::vector<std::string>{numbered(0), numbered(1), numbered(2), numbered(3)}));
    EXPECT_EQ(gridRow(back, 4),
              (std::vector<std::string>{numbered(16), numbered(17), numbered(18), numbered(19)}));
    EXPECT_EQ(back.attribute(cellColumn(0), cellRow(0)), reverseColour);
}

TEST_F(PickerTest, BadKeyWarnsUntilTheNextKey) {
    makeFile("a.raw");
    // With one entry Right has nowhere to go, but it is a valid key: it clears the warning and
    // makes no sound of its own.
    pick("*.RAW", {keyPgDn, keyRight, keyEsc});
    EXPECT_EQ(message(atKey(1)), "Bad Key Pressed");
    EXPECT_EQ(message(atKey(2)), "");
    EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency});
}

// ---- Failures --------------------------------------------------------------

struct NothingCase {
    const char* name;
    const char* pattern;
};

class PickerNothing : public PickerTest, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(PickerNothing, SaysSoWaitsForAKeyAndKeepsThePattern) {
    makeFile("a.raw");
    makeDirectory("empty");
    const Backdrop backdrop = paintBackdrop();
    EXPECT_EQ(pick(GetParam().pattern, 'q'), GetParam().pattern);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lastKey, 'q');
    EXPECT_EQ(message(atKey(0)), noFileText);
    EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency});
    expectBackdrop(backdrop);
    expectScriptUsed();
}

// The third case does find entries, but the directory's own and parent entries are dropped, and an
// empty listing is treated like no match.
INSTANTIATE_TEST_SUITE_P(Patterns, PickerNothing,
                         ::testing::Values(NothingCase{"MissingPath", "C:\\NOWHERE\\*.PCX"},
                                           NothingCase{"NoMatch", "*.PCX"},
                                           NothingCase{"OnlyOwnEntriesLeft", "EMPTY\\*.*"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PickerTest, MoreThan2520EntriesIsAMemoryFailure) {
    makeNumberedFiles(2521);
    const Backdrop backdrop = paintBackdrop();
    // No keys are given: this failure shows for a timed pause and does not wait for a key, unlike
    // a pattern without matches.
    EXPECT_EQ(pick("*.RAW", {}), "*.RAW");
    EXPECT_EQ(result, 0);
    // A beep here, where a pattern without matches gives the buzz.
    EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{beepFrequency});
    ASSERT_FALSE(headless::delays().empty());
    EXPECT_EQ(headless::delays().back(), 2000u);
    expectBackdrop(backdrop);
    expectScriptUsed();
}

TEST_F(PickerTest, OwnAndParentEntriesCountTowardsTheLimit) {
    // 2519 files and the own and parent entries make 2521, one over the limit, so entries are
    // counted before those two are dropped from the listing.
    makeNumberedFiles(2519);
    EXPECT_EQ(pick("*.*", {}), "*.*");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(headless::delays().back(), 2000u);
}

TEST_F(PickerTest, Exactly2520EntriesAreListed) {
    makeNumberedFiles(2520);
    // The 2520 entries fill 630 rows. After 629 Downs the selection is at 2516, the next goes to
    // 2519, and the rest of the 700 must leave it there.
    EXPECT_EQ(pick("*.RAW", {Keys::repeat(keyDown, 700), keyEnter}), numbered(2519));
    EXPECT_EQ(result, 1);
    EXPECT_NE(atKey(0).rowText(10).find("2520 files"), std::string::npos);
}

} // namespace
