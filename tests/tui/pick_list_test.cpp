// The pick-list menu: its layout, every key, the letter search and the
// choice it leaves behind.
#include "tui/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "support/plain_console.h"
#include "support/scratch_directory.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

// Runs the menu from a queued script of keys and then looks at the choice, the result and the
// screen, which still shows the menu after it has returned. Each test goes through run, which
// queues the keys, calls pickList and checks that the script was used up exactly. The choice is
// passed by reference and counts from 1; it goes in as the starting item and comes out as the last
// one highlighted, even after Esc. The tables cover frame kinds, single keys and the letter
// search.
class PickListTest : public ::testing::Test {
  protected:
    void SetUp() override { startPlainConsole(); }
    // Runs the menu on `keys`; returns its result and leaves the choice.
    int16_t run(int16_t& choice, const char* items, const std::vector<int16_t>& keys,
                int16_t frameKind = -2, const char* title = "Title") {
        for (int16_t key : keys) headless::pushKeyCode(key);
        // The result is 0 when Esc ended the menu and 1 when another key did.
        const int16_t result = pickList(choice, frameKind, title, items, paperBlue);
        EXPECT_EQ(headless::pendingKeys(), 0u) << "the menu ended before its last key";
        EXPECT_EQ(headless::exhaustedReads(), 0) << "the menu wanted more keys";
        return result;
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-picklist"};
};

// The tilde separates items and the blanks around it belong to them, so both items here begin with
// a blank. The layout and search tests rely on that.
constexpr const char* orientationItems = " Portrait ~ Landscape ";
constexpr const char* fourItems = "Alpha~Beta~Gamma~Delta";

TEST_F(PickListTest, OrientationMenuLayout) {
    int16_t choice = 1;
    ASSERT_EQ(run(choice, orientationItems, {keyEnter}, -2, "Select Orientation"), 1);
    // Width 20, left 31: the boxes span columns 31..50. Top 10: the title
    // box covers rows 10..12, the list box rows 12..15.
    EXPECT_EQ(headless::characterAt(31, 10), 0xC9);
    EXPECT_EQ(headless::characterAt(50, 10), 0xBB);
    EXPECT_EQ(headless::characterAt(31, 11), 0xBA);
    EXPECT_EQ(headless::characterAt(50, 11), 0xBA);
    EXPECT_EQ(headless::characterAt(31, 15), 0xC8);
    EXPECT_EQ(headless::characterAt(50, 15), 0xBC);
    EXPECT_EQ(headless::characterAt(30, 12), ' ');
    EXPECT_EQ(headless::characterAt(51, 15), ' ');
    // Junctions where the list box's top line meets the title box.
    EXPECT_EQ(headless::characterAt(31, 12), 0xCC);
    EXPECT_EQ(headless::characterAt(50, 12), 0xB9);
    EXPECT_EQ(headless::characterAt(40, 12), 0xCD);
    EXPECT_EQ(headless::attributeAt(31, 12), onPaper(attrNormal));
    // The title centred in columns 32..49 in bright on the paper.
    EXPECT_EQ(headless::textAt(32, 11, 18), "Select Orientation");
    // The mask keeps the low four bits and the top bit of the attribute and clears bits 4 to 6,
    // where the paper colour goes.
    EXPECT_EQ(headless::attributeAt(32, 11), (attrBright & 0x8F) | paperBlue);
    // The items on rows 13 and 14, centred in columns 32..49.
    EXPECT_EQ(headless::textAt(32, 13, 18), "     Portrait     ");
    // Landscape with its own two blanks is 11 wide in a space of 18. Of the 7 columns left over, 3
    // go to the left and 4 to the right, which makes 4 and 5 blanks around the word.
    EXPECT_EQ(headless::textAt(32, 14, 18), "    Landscape     ");
    for (int col = 32; col <= 49; ++col) {
        EXPECT_EQ(headless::attributeAt(col, 13), attrReverse) << col;
        EXPECT_EQ(headless::attributeAt(col, 14), (attrNormal & 0x8F) | paperBlue) << col;
    }
    // The shadow of the negative frame kind.
    EXPECT_EQ(headless::attributeAt(30, 16), 0x08);
}

struct JunctionCase {
    int16_t frameKind;
    uint8_t left, right; // 0: no junction is drawn
};

class PickListJunctions : public PickListTest,
                          public ::testing::WithParamInterface<JunctionCase> {};

TEST_P(PickListJunctions, DependOnTheFrameKind) {
    const JunctionCase& c = GetParam();
    int16_t choice = 1;
    run(choice, orientationItems, {keyEnter}, c.frameKind, "Select Orientation");
    if (c.left) {
        EXPECT_EQ(headless::characterAt(31, 12), c.left);
        EXPECT_EQ(headless::characterAt(50, 12), c.right);
    } else {
        // Without junctions the cell may hold anything else the frame draws, so only the four
        // junction characters are ruled out.
        for (uint8_t junction : {0xC3, 0xB4, 0xCC, 0xB9}) {
            EXPECT_NE(headless::characterAt(31, 12), junction);
            EXPECT_NE(headless::characterAt(50, 12), junction);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PickListJunctions,
                         ::testing::Values(JunctionCase{1, 0xC3, 0xB4},
                                           JunctionCase{-1, 0xC3, 0xB4},
                                           JunctionCase{2, 0xCC, 0xB9},
                                           JunctionCase{-2, 0xCC, 0xB9}, JunctionCase{0, 0, 0},
                                           JunctionCase{3, 0, 0}));

struct KeyCase {
    const char* name;
    int16_t start;
    // The last key has to end the menu, as run accepts neither a key left over nor one missing.
    std::vector<int16_t> keys;
    int16_t choice; // after the menu
    int16_t result;
};

class PickListKeys : public PickListTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PickListKeys, MoveAndEnd) {
    const KeyCase& c = GetParam();
    int16_t choice = c.start;
    EXPECT_EQ(run(choice, fourItems, c.keys), c.result);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(lastKey, c.keys.back());
}

// The arrows up and down, Home, End, PgUp and PgDn move within the list and stop at its ends. Esc
// is the one key here that gives 0, and it does not take the moves back: two steps down from 1
// leave 3. Left, Right and the other special keys end the menu like Enter.
INSTANTIATE_TEST_SUITE_P(
    Table, PickListKeys,
    ::testing::Values(
        KeyCase{"DownMoves", 2, {keyDown, keyEnter}, 3, 1},
        KeyCase{"UpMoves", 3, {keyUp, keyEnter}, 2, 1},
        KeyCase{"DownStopsAtTheLast", 4, {keyDown, keyDown, keyEnter}, 4, 1},
        KeyCase{"UpStopsAtTheFirst", 1, {keyUp, keyEnter}, 1, 1},
        KeyCase{"HomeGoesToTheFirst", 3, {keyHome, keyEnter}, 1, 1},
        KeyCase{"PgUpGoesToTheFirst", 4, {keyPgUp, keyEnter}, 1, 1},
        KeyCase{"EndGoesToTheLast", 1, {keyEnd, keyEnter}, 4, 1},
        KeyCase{"PgDnGoesToTheLast", 2, {keyPgDn, keyEnter}, 4, 1},
        KeyCase{"EscKeepsTheMovedChoice", 1, {keyDown, keyDown, keyEsc}, 3, 0},
        KeyCase{"EscAtOnce", 2, {keyEsc}, 2, 0}, KeyCase{"Enter", 2, {keyEnter}, 2, 1},
        KeyCase{"Blank", 2, {keyBlank}, 2, 1}, KeyCase{"Tab", 2, {keyTab}, 2, 1},
        KeyCase{"CtrlA", 2, {1}, 2, 1}, KeyCase{"Backspace", 2, {keyBackspace}, 2, 1},
        KeyCase{"Char128", 2, {128}, 2, 1}, KeyCase{"Char255", 2, {255}, 2, 1},
        KeyCase{"Left", 3, {keyLeft}, 3, 1}, KeyCase{"Right", 3, {keyDown, keyRight}, 4, 1},
        KeyCase{"F1", 1, {keyF1}, 1, 1}, KeyCase{"Ins", 1, {keyIns}, 1, 1},
        KeyCase{"Del", 1, {keyDel}, 1, 1}, KeyCase{"ShiftTab", 1, {keyShiftTab}, 1, 1},
        KeyCase{"CtrlPgDn", 1, {keyCtrlPgDn}, 1, 1},
        // Characters 33 to 127 search and go on; none of these matches.
        KeyCase{"PunctuationSearches", 2, {'!', '~', 127, keyEnter}, 2, 1},
        KeyCase{"DigitSearches", 2, {'7', keyEnter}, 2, 1}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(PickListTest, TheHighlightFollowsTheChoice) {
    int16_t choice = 1;
    run(choice, fourItems, {keyDown, keyDown, keyEnter});
    // Drawn after the last move, before Enter ended the menu.
    const int16_t top = (25 - (4 + 2 + 2)) / 2 + 1;
    for (int16_t item = 1; item <= 4; ++item) {
        const uint8_t expected = item == 3 ? attrReverse : (attrNormal & 0x8F) | paperBlue;
        EXPECT_EQ(headless::attributeAt(40, top + 2 + item), expected) << item;
    }
}

struct SearchCase {
    const char* name;
    const char* items;
    int16_t start;
    std::vector<int16_t> letters;
    std::vector<int16_t> choices; // after each letter
};

class PickListSearch : public PickListTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(PickListSearch, MovesToTheNextInitial) {
    const SearchCase& c = GetParam();
    int16_t choice = c.start;
    // The choice is carried from one run to the next, so each letter searches on from where the
    // last one stopped.
    for (std::size_t i = 0; i < c.letters.size(); ++i) {
        // The menu ends with Esc after each letter, leaving the choice.
        EXPECT_EQ(run(choice, c.items, {c.letters[i], keyEsc}), 0);
        EXPECT_EQ(choice, c.choices[i]) << "after letter " << i;
    }
}

constexpr const char* fruit = "Apple~Banana~apricot~Cherry~Avocado";

// The search ignores case, starts after the current item and goes round the end. In fruit the
// items with an a are 1, 3 and 5, so from 1 the letter leads to 3, 5, 1 and 3. From 4, c comes
// back to 4, the only match. The empty third item of the last case is passed over on the way from
// 2 to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, PickListSearch,
    ::testing::Values(
        SearchCase{"LowerCaseGoesOnRound", fruit, 1, {'a', 'a', 'a', 'a'}, {3, 5, 1, 3}},
        SearchCase{"UpperCaseFindsLowerInitials", fruit, 2, {'A', 'A'}, {3, 5}},
        SearchCase{"StartsAfterTheChoice", fruit, 4, {'c', 'b'}, {4, 2}},
        SearchCase{"NoMatchStays", fruit, 2, {'z', 'Z', '1'}, {2, 2, 2}},
        SearchCase{"BlankInitialsAreNeverFound",
                   orientationItems,
                   1,
                   {'p', 'L', 'l', ' ' + 1},
                   {1, 1, 1, 1}},
        SearchCase{"EmptyLastItemIsNeverFound", "Xa~Xb~", 2, {'x', 'x'}, {1, 2}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(PickListTest, AChoiceOutsideTheListIsTakenToTheNearestEnd) {
    int16_t choice = 0;
    // Enter is the only key, so the choice is put in range without any move.
    run(choice, fourItems, {keyEnter});
    EXPECT_EQ(choice, 1);
    choice = 9;
    run(choice, fourItems, {keyEnter});
    EXPECT_EQ(choice, 4);
}

TEST_F(PickListTest, ATrailingTildeGivesAnEmptyLastItem) {
    int16_t choice = 1;
    // Two tildes make three items, and End can reach the empty one.
    run(choice, "A~B~", {keyEnd, keyEnter});
    EXPECT_EQ(choice, 3);
}

TEST_F(PickListTest, RestoresTheCursorShape) {
    biosSetCursorShape(0x0507);
    int16_t choice = 1;
    run(choice, fourItems, {keyEnter});
    EXPECT_EQ(biosCursorShape(), 0x0507);
}

TEST_F(PickListTest, ALongListScrollsWithinItsBox) {
    std::string items;
    // No tilde goes before the A, as it would add an empty first item.
    for (char c = 'A'; c <= 'Y'; ++c) items += std::string(c == 'A' ? "" : "~") + c;
    // 25 items: height 20, top 2; the list box covers rows 4..23 and shows
    // items on rows 5..22.
    int16_t choice = 1;
    run(choice, items.c_str(), {keyEnd, keyEnter});
    EXPECT_EQ(choice, 25);
    EXPECT_EQ(headless::characterAt(40, 22), 'Y');
    EXPECT_EQ(headless::attributeAt(40, 22), attrReverse);
    // Rows 5 to 22 hold 18 items. With item 25 on the last row, the first one shown is 25 - 18 + 1
    // = 8, the H.
    EXPECT_EQ(headless::characterAt(40, 5), 'H');
    EXPECT_EQ(headless::characterAt(40, 23), 0xCD);
    EXPECT_EQ(headless::rowText(25), std::string(80, ' '));
    // The choice is still 25, so this run opens at the end of the list and has to scroll back up.
    run(choice, items.c_str(), {keyHome, keyEnter});
    EXPECT_EQ(headless::characterAt(40, 5), 'A');
    EXPECT_EQ(headless::attributeAt(40, 5), attrReverse);
}

TEST_F(PickListTest, ItemsWiderThanTheScreenAreCut) {
    const std::string wide(90, 'w');
    const std::string items = "short~" + wide;
    int16_t choice = 2;
    run(choice, items.c_str(), {keyEnter});
    // Width 80 at column 1: the items are cut to columns 2..79.
    const int16_t top = (25 - (2 + 2 + 2)) / 2 + 1;
    EXPECT_EQ(headless::characterAt(1, top), 0xC9);
    EXPECT_EQ(headless::characterAt(80, top), 0xBB);
    // Item 2 is on row top + 2 + 2. Of its 90 characters 78 fit between the frame lines, and the
    // right-hand line in column 80 must not be overwritten.
    EXPECT_EQ(headless::textAt(2, top + 4, 78), std::string(78, 'w'));
    EXPECT_EQ(headless::characterAt(80, top + 4), 0xBA);
}

} // namespace
