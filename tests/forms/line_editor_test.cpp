// The line editor: its key table, the rules for other keys, horizontal
// scrolling at the right margin, the first-key state, the refusal messages
// and the clean-up at exit.
#include <string>

#include "forms_fixture.h"

namespace {

constexpr int16_t fieldRow = 5;
constexpr KeyCode keyCtrlA = 1;
constexpr KeyCode keyCtrlB = 2;
constexpr KeyCode keyChar200 = 200; // a box-drawing glyph
// Letters of code page 437: é, ñ (with capitals there), à (without), ß.
constexpr KeyCode keyLetterEAcute = 0x82;
constexpr KeyCode keyLetterNTilde = 0xA4;
constexpr KeyCode keyLetterAGrave = 0x85;
constexpr KeyCode keyLetterSharpS = 0xE1;
// Negative, so it can't be mistaken for a character code, which runs from 0 to 255. The tests use
// it as a way out of the edit that differs from Enter.
constexpr KeyCode keyF2 = -60;

// One row of a key table: the field's set-up, the keys typed into it and the state expected
// afterwards. The keys have to finish with one that ends the edit, or with the character that
// triggers autoEnter; otherwise the editor goes on waiting and the idle limit set in FormsTest
// fails the test.
struct EditCase {
    const char* name;
    uint8_t flags;
    int16_t maxLength;
    const char* allowed;
    const char* initial;
    Keys keys;
    const char* expected;
    KeyCode endKey;
    // This is a screen column, not an index into the text. run() puts the field at column 10, so
    // 14 means the cursor stands at index 4. Columns count from 1, which leaves 0 free to switch
    // the check off.
    int cursorColumn; // after the edit; 0: not checked
};

class LineEditor : public FormsTest {
  protected:
    // Edits `text` in a field at (column, fieldRow).
    void edit(int16_t column, int16_t maxLength, const char* allowed, char* text,
              const Keys& keys) {
        // The keys are queued first because lineEdit returns only when a key has ended the edit.
        // It is given no position, so the cursor set by gotoXY is what tells it where the field
        // starts.
        press(keys);
        gotoXY(column, fieldRow);
        lineEdit(maxLength, allowed, text);
    }
    // Plays one row as if it were a test of its own. GoogleTest has already called SetUp before
    // the test body and calls TearDown after it, so both run twice in succession at the ends of a
    // table and must tolerate that.
    void run(const EditCase& c) {
        SetUp();
        SCOPED_TRACE(c.name);
        // Has to follow SetUp, which puts the forms' globals back to their start values and would
        // wipe the row's flags.
        fieldFlags = c.flags;
        // The editor writes zeros up to and including index maxLength, so a buffer needs at least
        // maxLength + 1 bytes. 128 is ample for the tables' fields of at most 10 characters.
        char text[128] = {};
        std::strcpy(text, c.initial);
        edit(10, c.maxLength, c.allowed, text, c.keys);
        EXPECT_EQ(std::string(text), c.expected) << c.name;
        EXPECT_EQ(lastKey, c.endKey) << c.name;
        if (c.cursorColumn != 0) {
            EXPECT_EQ(cursorColumn(), c.cursorColumn) << c.name;
        }
        // A row can show the right text and still have ended on an earlier key than intended; keys
        // left in the script give that away.
        expectScriptUsed();
        TearDown();
    }
};

// The rows on full fields pin down the last position. With a maximum of 5, "abcde" leaves the
// cursor on column 14 rather than 15, so X overwrites the e. Backspace there removes the X under
// the cursor, not the d before it, and the cursor stays put. Behind a shorter text Backspace works
// on the character to the left: from column 13 it removes the c at column 12.
TEST_F(LineEditor, KeyTable) {
    // clang-format off
    const EditCase cases[] = {
        {"typing overwrites from the cursor", 0, 10, "", "abcdef", {keyRight, keyRight, "XY", keyEnter}, "abXYef", keyEnter, 14},
        {"Left at the start stays", 0, 10, "", "abc", {keyLeft, "X", keyEnter}, "Xbc", keyEnter, 11},
        {"Left goes back one", 0, 10, "", "abc", {keyRight, keyRight, keyLeft, "X", keyEnter}, "aXc", keyEnter, 12},
        {"Right stops at the end column", 0, 3, "", "abc", {Keys::repeat(keyRight, 5), "X", keyEnter}, "abX", keyEnter, 12},
        {"Home goes back to the start", 0, 10, "", "abc", {keyRight, keyRight, keyHome, "X", keyEnter}, "Xbc", keyEnter, 11},
        {"End goes just after the last character", 0, 10, "", "abc", {keyEnd, "d", keyEnter}, "abcd", keyEnter, 14},
        {"End on a full field goes onto the last character", 0, 5, "", "abcde", {keyEnd, "X", keyEnter}, "abcdX", keyEnter, 14},
        {"Ins opens a one-character gap", 0, 10, "", "abc", {keyRight, keyIns, "X", keyEnter}, "aXbc", keyEnter, 12},
        {"Ins on a full field does nothing", 0, 5, "", "abcde", {keyIns, keyEnter}, "abcde", keyEnter, 10},
        {"Ins behind the text has no visible effect", 0, 10, "", "ab", {Keys::repeat(keyRight, 5), keyIns, keyEnter}, "ab", keyEnter, 15},
        {"Del removes the character under the cursor", 0, 10, "", "abc", {keyDel, keyEnter}, "bc", keyEnter, 10},
        {"Del behind the text does nothing", 0, 10, "", "abc", {keyEnd, keyDel, keyEnter}, "abc", keyEnter, 13},
        {"Backspace removes the character before the cursor", 0, 10, "", "abc", {keyEnd, keyBackspace, "X", keyEnter}, "abX", keyEnter, 13},
        {"Backspace at the start does nothing", 0, 10, "", "abc", {keyBackspace, keyEnter}, "abc", keyEnter, 10},
        {"the last position of a full field is overwritten", 0, 5, "", "", {"abcdeX", keyEnter}, "abcdX", keyEnter, 14},
        {"Backspace on the last position of a full field cuts it", 0, 5, "", "", {"abcdeX", keyBackspace, keyEnter}, "abcd", keyEnter, 14},
        {"after that cut typing fills the last position again", 0, 5, "", "", {"abcdeX", keyBackspace, "Y", keyEnter}, "abcdY", keyEnter, 14},
        {"a one-character field is emptied by Backspace", 0, 1, "", "a", {keyBackspace, keyEnter}, "", keyEnter, 10},
        {"a one-character field takes each typed character", 0, 1, "", "a", {"bc", keyEnter}, "c", keyEnter, 10},
        {"Ctrl+Backspace empties and goes home", 0, 10, "", "abc", {keyEnd, keyCtrlBackspace, "x", keyEnter}, "x", keyEnter, 11},
        {"Tab ends the edit", 0, 10, "", "ab", {keyTab}, "ab", keyTab, 0},
        {"Esc ends the edit and undoes nothing", 0, 10, "", "abc", {"X", keyEsc}, "Xbc", keyEsc, 0},
        {"Up ends the edit", 0, 10, "", "abc", {keyUp}, "abc", keyUp, 0},
        {"a function key ends the edit", 0, 10, "", "abc", {keyF1}, "abc", keyF1, 0},
        {"PgDn ends the edit", 0, 10, "", "abc", {keyPgDn}, "abc", keyPgDn, 0},
        {"trailing blanks are dropped", 0, 10, "", "", {"a  ", keyEnter}, "a", keyEnter, 0},
        {"a gap behind the text is filled with blanks", 0, 10, "", "a", {keyRight, keyRight, keyRight, "x", keyEnter}, "a  x", keyEnter, 0},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

// Two pairs of rows depend on the order of the editor's checks. A refused control character leaves
// clearOnFirstKey pending, so a later X still replaces "hello"; a refused letter uses it up, so 7
// merely overwrites the 4 of "42" and gives "72". With upperCase, a typed "a" is refused although
// "A" is in the set, because the set is asked about the character as typed. The autoEnter row that
// fills its field has no Enter in its keys, yet lastKey must report one.
TEST_F(LineEditor, Options) {
    // clang-format off
    const EditCase cases[] = {
        {"rawEntry keeps trailing blanks", rawEntry, 10, "", "", {"a  ", keyEnter}, "a  ", keyEnter, 0},
        {"rawEntry takes Tab as a character", rawEntry, 10, "", "ab", {keyEnd, keyTab, keyEnter}, "ab\t", keyEnter, 0},
        {"rawEntry takes control characters", rawEntry, 10, "", "", {keyCtrlA, keyEnter}, "\x01", keyEnter, 0},
        {"rawEntry takes codes above 127", rawEntry, 10, "", "", {keyChar200, keyEnter}, "\xc8", keyEnter, 0},
        {"codes above 127 are refused without rawEntry", 0, 10, "", "", {keyChar200, keyEnter}, "", keyEnter, 0},
        {"the code page's letters are typed as they are", 0, 10, "", "", {keyLetterEAcute, keyLetterSharpS, keyEnter}, "\x82\xe1", keyEnter, 0},
        {"upperCase gives them their capitals in the code page", upperCase, 10, "", "", {keyLetterEAcute, keyLetterNTilde, keyLetterAGrave, keyEnter}, "\x90\xa5\x85", keyEnter, 0},
        {"an allowed set admits its own control characters", 0, 10, "\x01", "xy", {keyCtrlA, keyEnter}, "\x01" "y", keyEnter, 0},
        {"a trailing control character goes with the blanks", 0, 10, "\x01", "", {keyCtrlA, keyEnter}, "", keyEnter, 0},
        {"autoEnter ends on the last position", autoEnter, 3, "", "", {"abc"}, "abc", keyEnter, 0},
        {"autoEnter waits for the last position", autoEnter, 3, "", "", {"ab", keyF2}, "ab", keyF2, 0},
        {"clearOnFirstKey: a character first replaces the value", clearOnFirstKey, 10, "", "hello", {"X", keyEnter}, "X", keyEnter, 11},
        {"clearOnFirstKey: Right first edits in place", clearOnFirstKey, 10, "", "hello", {keyRight, "X", keyEnter}, "hXllo", keyEnter, 0},
        {"clearOnFirstKey: End first appends", clearOnFirstKey, 10, "", "hello", {keyEnd, "X", keyEnter}, "helloX", keyEnter, 0},
        {"clearOnFirstKey: Del first edits in place", clearOnFirstKey, 10, "", "hello", {keyDel, "X", keyEnter}, "Xllo", keyEnter, 0},
        {"clearOnFirstKey: Home first edits in place", clearOnFirstKey, 10, "", "hello", {keyHome, "X", keyEnter}, "Xello", keyEnter, 0},
        {"clearOnFirstKey: only the first character clears", clearOnFirstKey, 10, "", "hello", {"XY", keyEnter}, "XY", keyEnter, 0},
        {"a refused control character keeps the first-key state", clearOnFirstKey, 10, "", "hello", {keyCtrlA, "X", keyEnter}, "X", keyEnter, 11},
        {"two refused control characters keep it too", clearOnFirstKey, 10, "", "hello", {keyCtrlA, keyCtrlB, "X", keyEnter}, "X", keyEnter, 11},
        {"a character outside the set uses up the first key", clearOnFirstKey, 10, "0123456789", "42", {"a", "7", keyEnter}, "72", keyEnter, 11},
        {"upperCase converts typed characters", upperCase, 10, "", "", {"abc", keyEnter}, "ABC", keyEnter, 0},
        {"the allowed set is consulted before upper-casing", upperCase, 10, "ABC", "", {"a", "b", "A", keyEnter}, "A", keyEnter, 11},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

// atKey(n) is the screen at the moment key n was read, before that key took effect. Index 0
// therefore shows the freshly drawn field and index 1 the result of Right. The headless calls
// further down look at the live screen after the edit has returned.
TEST_F(LineEditor, ShowsTheFieldInReverseWhileEditingAndBrightAfter) {
    char text[16] = "abc";
    edit(10, 6, "", text, {keyRight, keyEnter});
    const ScreenAtKey& first = atKey(0);
    // Reads seven columns for a six-character field, so that the column just beyond it is covered
    // too.
    EXPECT_EQ(first.text(10, fieldRow, 7), "abc    ");
    for (int col = 10; col <= 15; ++col) EXPECT_EQ(first.attribute(col, fieldRow), reverseColour);
    EXPECT_EQ(first.attribute(16, fieldRow), 0x07); // nothing beyond the field
    EXPECT_EQ(first.column, 10);
    EXPECT_EQ(atKey(1).column, 11);
    EXPECT_EQ(headless::textAt(10, fieldRow, 6), "abc   ");
    for (int col = 10; col <= 15; ++col)
        EXPECT_EQ(headless::attributeAt(col, fieldRow), brightColour);
}

// The setup screen's file field: 60 characters after a 28-character prompt
// at column 3, margin 78, so 48 columns (31 to 78) are shown.
class ScrollingField : public LineEditor {
  protected:
    static constexpr int16_t start = 31;
    static constexpr int16_t width = 60;
    // 78 - 31 + 1 columns. It is smaller than width, which is what makes the field scroll.
    static constexpr int shown = 48;
    void SetUp() override {
        LineEditor::SetUp();
        // After the base SetUp, which resets the globals, the margin among them.
        rightMargin = 78;
    }
    // Neighbouring characters always differ, so a view that is off by one column shows up in a
    // comparison. The pattern repeats after 26 letters: letters(50) runs from A to Z and on to X.
    static std::string letters(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += static_cast<char>('A' + i % 26);
        return out;
    }
};

// The first 47 letters fill columns 31 to 77 and bring the cursor to 78. From then on each letter
// is written at column 78 and the view moves on by one, which keeps that column blank for the
// next.
TEST_F(ScrollingField, TypingPastTheMarginScrollsOneCharacterPerKey) {
    char text[64] = "";
    const std::string typed = letters(50);
    edit(start, width, "", text, {typed.c_str(), keyF2});
    EXPECT_EQ(std::string(text), typed);
    // The cursor stays on column 78, just after the text, and the view
    // scrolls: by two after 49 letters, by three after 50.
    const ScreenAtKey& beforeLast = atKey(49);
    // The view begins at index 2 and holds the 47 letters up to index 48; the blank is the
    // cursor's place, since 31 + 49 - 2 = 78.
    EXPECT_EQ(beforeLast.text(start, fieldRow, shown), typed.substr(2, 47) + " ");
    EXPECT_EQ(beforeLast.column, 78);
    const ScreenAtKey& atEnd = atKey(50);
    EXPECT_EQ(atEnd.text(start, fieldRow, shown), typed.substr(3, 47) + " ");
    EXPECT_EQ(atEnd.column, 78);
    EXPECT_EQ(atEnd.attribute(78, fieldRow), reverseColour);
    EXPECT_EQ(atEnd.attribute(79, fieldRow), 0x07);
    // At exit the beginning is shown again, in attrBright.
    EXPECT_EQ(headless::textAt(start, fieldRow, shown), typed.substr(0, 48));
    EXPECT_EQ(headless::attributeAt(start, fieldRow), brightColour);
    EXPECT_EQ(headless::attributeAt(78, fieldRow), brightColour);
    EXPECT_EQ(headless::characterAt(79, fieldRow), ' ');
    EXPECT_EQ(headless::attributeAt(79, fieldRow), 0x07);
}

TEST_F(ScrollingField, HomeShowsTheBeginning) {
    char text[64] = "";
    const std::string typed = letters(50);
    edit(start, width, "", text, {typed.c_str(), keyHome, "#", keyEnter});
    // Index 51 because 50 letters and Home come before it: this is the screen on which "#" is
    // about to be typed.
    const ScreenAtKey& afterHome = atKey(51);
    EXPECT_EQ(afterHome.text(start, fieldRow, shown), typed.substr(0, 48));
    EXPECT_EQ(afterHome.column, start);
    EXPECT_EQ(std::string(text), "#" + typed.substr(1));
}

struct ScrollCase {
    const char* name;
    bool startFull;   // the 60 letters of a full field, or empty
    Keys keys;        // ends with "#" and Enter
    int changedIndex; // where "#" lands in the text
};

// The index hit is the view's offset plus the cursor's distance from column 31. After 50 letters
// the offset is 3 and the cursor is at index 50. 47 Lefts reach column 31, index 3; the 48th can
// only scroll, which gives index 2. In the full field 47 Rights reach column 78 and the 48th
// scrolls to index 48. In the empty field there is nothing to scroll to, so the cursor stays on
// column 78, index 47.
TEST_F(ScrollingField, TheViewOffsetDecidesWhereTypingLands) {
    const std::string full = letters(60);
    const std::string fifty = letters(50);
    // clang-format off
    const ScrollCase cases[] = {
        {"Left at the start column scrolls back", false, {fifty.c_str(), Keys::repeat(keyLeft, 48), "#", keyEnter}, 2},
        {"Right at the end column scrolls on", true, {Keys::repeat(keyRight, 48), "#", keyEnter}, 48},
        {"Right stops scrolling at the maximum length", true, {Keys::repeat(keyRight, 70), "#", keyEnter}, 59},
        {"End on a full field shows its last character", true, {keyEnd, "#", keyEnter}, 59},
        {"Right does not scroll over an empty field", false, {Keys::repeat(keyRight, 60), "#", keyEnter}, 47},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Calls the override of ScrollingField, so margin 78 is in force again for each row.
        SetUp();
        char text[64] = {};
        std::strcpy(text, c.startFull ? full.c_str() : "");
        // What the keys before "#" leave: the field as it was, or typed.
        std::string expected = c.startFull ? full : "";
        // Only the row that types the fifty letters begins with a character, and that character is
        // A. The other rows begin with a cursor key and leave the field as it was. A new row that
        // types something else first needs its own expected text here.
        if (c.keys.codes.front() == 'A') expected = fifty;
        edit(start, width, "", text, c.keys);
        // Typing behind the end of the text fills the gap with blanks. For the empty field, index
        // 47 means 47 blanks and then "#".
        if (expected.size() < static_cast<size_t>(c.changedIndex + 1))
            expected.resize(static_cast<size_t>(c.changedIndex + 1), ' ');
        expected[static_cast<size_t>(c.changedIndex)] = '#';
        EXPECT_EQ(std::string(text), expected) << c.name;
        expectScriptUsed();
        TearDown();
    }
}

TEST_F(LineEditor, EndInAScrolledViewOverAShorterText) {
    // 30 characters at column 11 with margin 20: ten columns shown.
    rightMargin = 20;
    char text[32] = "";
    // The 15 letters leave the view at offset 6 with the cursor on column 20. Nine Lefts bring it
    // to column 11, index 6, and eight Dels take out g to n, leaving "abcdefo". Had the view
    // stayed at offset 6, only the "o" would show; End has to return to offset 0, which puts the
    // cursor on column 11 + 7 = 18.
    edit(11, 30, "", text,
         {"abcdefghijklmno", Keys::repeat(keyLeft, 9), Keys::repeat(keyDel, 8), keyEnd, keyF2});
    EXPECT_EQ(std::string(text), "abcdefo");
    // The last key read is F2, so the last recorded screen is the one End left.
    const ScreenAtKey& afterEnd = spy.screens.back();
    EXPECT_EQ(afterEnd.text(11, fieldRow, 10), "abcdefo   ");
    EXPECT_EQ(afterEnd.column, 18);
}

TEST_F(LineEditor, ExitClearsTheBytesUpToTheMaximumLength) {
    char text[16];
    // memcpy, because strcpy would stop at the zero in the middle. X, Y and Z at indices 7 to 9
    // are leftovers behind the text but within the maximum length; the "#" at index 10 is the
    // first byte the editor must not touch.
    std::memcpy(text, "abcdef\0XYZ#####", 16);
    edit(10, 9, "", text, {keyEnd, keyBackspace, keyBackspace, keyEnter});
    EXPECT_EQ(std::string(text), "abcd");
    for (int i = 4; i <= 9; ++i) EXPECT_EQ(text[i], '\0') << i;
    EXPECT_EQ(text[10], '#');
}

// Enter is the only key, so the cut doesn't depend on the text being edited.
TEST_F(LineEditor, ALongerTextIsCutToTheMaximumLength) {
    char text[16] = "abcdefgh";
    edit(10, 4, "", text, {keyEnter});
    EXPECT_EQ(std::string(text), "abcd");
}

struct RefusalCase {
    const char* name;
    std::string allowed;
    KeyCode key;
    std::string expectedMessage;
};

// Sets of up to 49 characters are quoted whole; from 50 on, the first 47 and three dots stand in.
// The words around the set take 31 characters, so the 49-character set fills the 80 columns
// exactly, while the shortened form comes to 81 and loses its full stop.
TEST_F(LineEditor, RefusedKeysShowTheirMessageUntilTheNextKey) {
    const std::string sixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
    // clang-format off
    const RefusalCase cases[] = {
        {"outside the set", "0123456789", 'a', "Bad entry 'a', only '0123456789' allowed."},
        {"a 60-character set", sixty, '9', "Bad entry '9', only '" + sixty.substr(0, 47) + "...' allowed."},
        {"a 50-character set", sixty.substr(0, 50), '9', "Bad entry '9', only '" + sixty.substr(0, 47) + "...' allowed."},
        {"a 49-character set", sixty.substr(0, 49), '9', "Bad entry '9', only '" + sixty.substr(0, 49) + "' allowed."},
        {"a control character", "", keyCtrlA, "Bad entry '\x01', only printable set allowed."},
        {"a character above 127", "", keyChar200, "Bad entry '\xc8', only printable set allowed."},
    };
    // clang-format on
    for (const auto& c : cases) {
        SetUp();
        char text[16] = "";
        // The refused key is read first and Enter second, so atKey(1) catches the message before
        // Enter clears it.
        edit(10, 10, c.allowed.c_str(), text, {c.key, keyEnter});
        // The message line holds 80 characters; a longer message is cut.
        EXPECT_EQ(atKey(1).message(), c.expectedMessage.substr(0, 80)) << c.name;
        EXPECT_EQ(atKey(1).attribute(40, 25), reverseColour) << c.name;
        // Compares the whole list: one refusal gives exactly one buzz, and Enter adds none.
        EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency}) << c.name;
        EXPECT_EQ(headless::tones()[0].duration_ms, 50u);
        // The next key cleared the line.
        EXPECT_EQ(message(), "") << c.name;
        EXPECT_EQ(headless::attributeAt(40, 25), normalColour) << c.name;
        EXPECT_EQ(std::string(text), "") << c.name;
        TearDown();
    }
}

// The "a" is accepted here, so it is the reading of a key that clears the line, not a refusal, and
// merely starting an edit leaves the line alone.
TEST_F(LineEditor, AMessageStaysUntilTheFirstKey) {
    showMessage("Earlier message");
    char text[16] = "";
    edit(10, 10, "", text, {"a", keyEnter});
    EXPECT_EQ(atKey(0).message(), "Earlier message");
    EXPECT_EQ(atKey(1).message(), "");
}

TEST_F(LineEditor, OnTheMessageLineRefusalsOnlyBuzz) {
    showMessage("Earlier message");
    char text[16] = "";
    // Done by hand because edit() places its field on fieldRow. This field starts at column 60 of
    // the message line, which leaves columns 1 to 59 to compare.
    press({"a", keyCtrlA, "5", keyEnter});
    gotoXY(60, 25);
    lineEdit(10, "0123456789", text);
    EXPECT_EQ(std::string(text), "5");
    EXPECT_EQ(toneFrequencies(), (std::vector<unsigned>{buzzFrequency, buzzFrequency}));
    // Neither cleared nor overwritten by a message.
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(atKey(k).text(1, 25, 59), headless::textAt(1, 25, 59));
    // The loop above only shows that the line didn't change between the keys and the end. These
    // two checks establish what it holds.
    EXPECT_NE(headless::rowText(25).find("Earlier message"), std::string::npos);
    EXPECT_EQ(headless::rowText(25).find("Bad entry"), std::string::npos);
}

TEST_F(LineEditor, RefusedKeysLeaveTextAndCursorAlone) {
    char text[16] = "123";
    edit(10, 10, "0123456789", text, {keyRight, "x", keyCtrlA, keyEnter});
    // Right moved the cursor to column 11. Screen 2 follows the refused "x" and screen 3 the
    // refused control character; neither moved it on.
    EXPECT_EQ(atKey(2).column, 11);
    EXPECT_EQ(atKey(3).column, 11);
    EXPECT_EQ(std::string(text), "123");
}

} // namespace
