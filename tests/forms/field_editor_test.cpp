// The field editor: the display pass of a whole form, the edit pass of each
// template type, the shown width at the right margin and the value list.
#include <string>
#include <vector>

#include "forms/validators.h"
#include "forms_fixture.h"
#include "support/dos_testing.h"

namespace {

// Tests editField on the headless console: a test queues keys, sets currentField and calls
// editField, then compares the stored value, the screen and the tones. When currentField equals
// the number passed first, the field reads keys and is edited; otherwise it is drawn or left
// alone. The tests share globals such as rightMargin and fieldFlags, so a value of their own has
// to be set after SetUp. atKey(n) gives the screen as it was when key n, counted from 0, was read.
constexpr int16_t promptColumn = 3;
constexpr int16_t fieldRow = 6;
// A paper other than the default, so that the prompt attribute shows it.
constexpr uint8_t cyanPaper = 0x30;
// The mask drops the paper bits of normalColour and keeps the ink and the top bit: 0x17 becomes
// 0x07, and with the cyan paper 0x37.
constexpr uint8_t promptColour = (normalColour & 0x8F) | cyanPaper;
// The setup screen's file prompt: 28 characters, so the value is at 31.
const std::string filePrompt = std::string(26, '.') + ": ";

class FieldEditor : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        currentPaper = cyanPaper;
        dos::setTestDate(1996, 2, 29);
    }
    void TearDown() override {
        dos::clearTestDate();
        FormsTest::TearDown();
    }
};

// The setup screen's kind of form, with a date and a value list as well.
struct FormField {
    int16_t row;
    const char* prompt;
    const char* fieldTemplate;
    const char* initial;
    const char* shown; // at the column after the prompt
};

// currentField keeps its start value, which matches none of the numbers 1 to 6, so these calls are
// display passes. The key still pending and the cursor still at (1,1) show that drawing takes no
// input and leaves the caller's cursor position as it was.
TEST_F(FieldEditor, TheDisplayPassDrawsEveryFieldWithoutReadingKeys) {
    rightMargin = 78;
    const FormField form[] = {
        {5, filePrompt.c_str(), "U60,", "*.PCX", nullptr},
        {6, "Pattern width: ", "5I,0 8000", " 8000", " 8000"},
        {7, "Again? ", "YN,", "N", "N"},
        {8, "Date: ", "CI,T", "", "02/29/96"},
        {9, "Colour: ", "SUV3,RED,GRN,BLU", "GRN", "GRN"},
        {10, "Hidden: ", "X10,", "untouched", nullptr},
    };
    char values[6][64];
    for (size_t i = 0; i < 6; ++i) std::strcpy(values[i], form[i].initial);
    press({"x"});
    gotoXY(1, 1);
    for (size_t i = 0; i < 6; ++i)
        editField(static_cast<int16_t>(i + 1), promptColumn, form[i].row, form[i].prompt,
                  form[i].fieldTemplate, values[i]);

    EXPECT_EQ(headless::pendingKeys(), 1u);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 1);
    // The file field: 48 columns, 31 to 78.
    EXPECT_EQ(headless::textAt(promptColumn, 5, 28), filePrompt);
    EXPECT_EQ(headless::textAt(31, 5, 48), "*.PCX" + std::string(43, ' '));
    EXPECT_EQ(headless::attributeAt(31, 5), brightColour);
    EXPECT_EQ(headless::attributeAt(78, 5), brightColour);
    EXPECT_EQ(headless::attributeAt(79, 5), 0x07);
    // Index 0 was checked above, and index 5 has a null shown text that strlen must not get, so
    // the loop covers 1 to 4.
    for (size_t i = 1; i < 5; ++i) {
        const int valueColumn = promptColumn + static_cast<int>(std::strlen(form[i].prompt));
        const int width = static_cast<int>(std::strlen(form[i].shown));
        EXPECT_EQ(headless::textAt(promptColumn, form[i].row, valueColumn - promptColumn),
                  form[i].prompt);
        EXPECT_EQ(headless::attributeAt(promptColumn, form[i].row), promptColour) << form[i].prompt;
        EXPECT_EQ(headless::textAt(valueColumn, form[i].row, width), form[i].shown)
            << form[i].prompt;
        EXPECT_EQ(headless::attributeAt(valueColumn, form[i].row), brightColour) << form[i].prompt;
    }
    // The empty date with "T" took today's date, in the internal form.
    EXPECT_EQ(std::string(values[3]), "96/02/29");
    // Another type letter draws nothing, the prompt included.
    EXPECT_EQ(headless::rowText(10), std::string(80, ' '));
    EXPECT_EQ(std::string(values[5]), "untouched");
}

// The first pass draws the three fields while no number matches. Row 5 is then covered with marks,
// 22 of them, enough for the prompt at 3 to 9 and the value at 10 to 19, so a redraw of field 1 in
// the second pass would destroy some.
TEST_F(FieldEditor, OnlyTheCurrentFieldIsDrawnAgainAndEdited) {
    char first[16] = "one", third[16] = "three", fourth[16] = "four";
    const auto form = [&] {
        editField(1, promptColumn, 5, "First: ", "A10,", first);
        editField(3, promptColumn, 7, "Third: ", "A10,", third);
        editField(4, promptColumn, 8, "Fourth: ", "A10,", fourth);
    };
    form();
    putText(1, 5, 0x07, "######################");
    currentField = 3;
    press({"X", keyEnter});
    form();
    EXPECT_EQ(headless::textAt(1, 5, 22), "######################");
    EXPECT_EQ(std::string(third), "Xhree     ");
    EXPECT_EQ(std::string(first), "one");
    EXPECT_EQ(std::string(fourth), "four");
    expectScriptUsed();
}

// A refused character or value leaves the field in the edit, so a case that expects a message has
// further keys that bring it to an accepted end.
struct EditCase {
    const char* name;
    const char* fieldTemplate;
    const char* initial;
    Keys keys;
    const char* expected;
    const char* message; // seen when the key after `messageAt` was read; "" for none
    size_t messageAt;
};

class FieldEdit : public FieldEditor {
  protected:
    // Each case needs its own SetUp and TearDown, because one test runs many of them and key and
    // tone counts must start again. fieldFlags has to come back unchanged, so that a bit editField
    // sets for one field does not reach the next.
    void run(const EditCase& c, uint8_t flags = 0) {
        SetUp();
        SCOPED_TRACE(c.name);
        fieldFlags = flags;
        char value[80] = {};
        std::strcpy(value, c.initial);
        press(c.keys);
        currentField = 2;
        editField(2, 10, fieldRow, "Value: ", c.fieldTemplate, value);
        EXPECT_EQ(std::string(value), c.expected);
        EXPECT_EQ(fieldFlags, flags);
        if (c.message[0] != '\0') {
            // The message is drawn before the next key is read, so a date refused at key 7 is seen
            // on the screen of key 8. The single tone shows that nothing else was refused.
            EXPECT_EQ(atKey(c.messageAt + 1).message(), c.message);
            EXPECT_EQ(toneFrequencies().size(), 1u);
        } else {
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{});
        }
        expectScriptUsed();
        TearDown();
    }
};

// Enter brings the edited text into the stored form. End and three Backspaces cut " 8000" to " 8",
// which is stored right-justified in 5 columns. 5I.DD takes 5 columns, the point and 2 decimals,
// so 3 comes back as 8 characters. With CI, 94/12/31 is edited as 12/31/94; 01 typed over the
// month gives 01/31/94, stored as 94/01/31.
TEST_F(FieldEdit, TextYesNoAndNumbers) {
    // clang-format off
    const EditCase cases[] = {
        {"text is filled with blanks to its width", "A10,", "ab", {keyEnd, "c", keyEnter}, "abc       ", "", 0},
        {"a longer value is not cut", "A2,", "abcd", {keyEnter}, "ab", "", 0},
        {"only the listed characters", "A10,abc", "", {"d", "cab", keyEnter}, "cab       ", "Bad entry 'd', only 'abc' allowed.", 0},
        {"without a comma any character", "A4", "", {"x,y", keyEnter}, "x,y ", "", 0},
        {"U converts to upper case", "U60,", "", {"moon.pcx", keyEnter}, "MOON.PCX" "                                                    ", "", 0},
        {"Y stores upper case", "YN,", "N", {"y", keyEnter}, "Y", "", 0},
        {"Y refuses other letters", "YN,", "N", {"x", "n", keyEnter}, "N", "Bad entry 'x', only 'YyNn' allowed.", 0},
        {"a number comes back right-justified", "5I,0 8000", " 8000", {keyEnd, keyBackspace, keyBackspace, keyBackspace, keyEnter}, "    8", "", 0},
        {"the range of the template", "5I,2 256", "  256", {keyCtrlBackspace, "1", keyEnter, keyCtrlBackspace, "2", keyEnter}, "    2", "Error, number must be between 2 and 256.", 2},
        {"a comma at the end opens the range", "5I,", "", {"-5", keyEnter}, "   -5", "", 0},
        {"decimals of the picture", "5I.DD,0 100", "", {"3", keyEnter}, "    3.00", "", 0},
        {"a display-form date", "C,", "12/31/94", {keyCtrlBackspace, "010295", keyEnter}, "01/02/95", "", 0},
        {"an internal-form date is edited in display form", "CI,", "94/12/31", {keyHome, "01", keyEnter}, "94/01/31", "", 0},
        {"an erased date is eight blanks", "C,", "12/31/94", {keyCtrlBackspace, keyEnter}, "        ", "", 0},
        {"an erased internal date is eight blanks", "CI,", "94/12/31", {keyCtrlBackspace, keyEnter}, "        ", "", 0},
        {"a refused date", "C,", "", {"2/30/96", keyEnter, keyCtrlBackspace, "3/1/96", keyEnter}, "03/01/96", "Bad Date, re-enter or erase (MM/DD/YY or MMDDYY)", 7},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

// U has the line editor convert to upper case for this field. Starting with clearOnFirstKey shows
// that this bit survives while the upper-case bit is gone afterwards; left set, it would convert
// the next field too.
TEST_F(FieldEdit, TheUpperCaseBitIsTakenBackAfterTheField) {
    const EditCase c = {"U", "U5,", "", {"ab", keyEnter}, "AB   ", "", 0};
    run(c, clearOnFirstKey);
    const EditCase raw = {"raw text is not filled", "A5,", "", {"ab ", keyEnter}, "ab ", "", 0};
    run(raw, rawEntry);
}

// The typed value is filled to its width and compared, ignoring case, with the entries in order;
// the first match is stored as the list spells it. AB therefore gives ab, although AB is in the
// list as well. Typing re gives "re ", which does not match Red.
TEST_F(FieldEdit, ValueLists) {
    // The case table holds a pointer into this string, so it must stay alive and unchanged until
    // the cases have run.
    const std::string longList = "SV10," + std::string(50, 'x') + ",abc       ";
    const char* const list52 = "SV2,aa,bb,cc,dd,ee,ff,gg,hh,ii,jj,kk,ll,mm,nn,oo,ppp";
    // The dots depend on the length of the whole template, not on whether the list was cut: here
    // the complete list is quoted and they still follow.
    const char* const list53 = "SV2,aa,bb,cc,dd,ee,ff,gg,hh,ii,jj,kk,ll,mm,nn,oo,pppp";
    ASSERT_EQ(std::strlen(list52), 52u);
    // clang-format off
    const EditCase cases[] = {
        {"an entry typed in another case takes the list's", "SV3,Red,Grn,Blu", "", {"GRN", keyEnter}, "Grn", "", 0},
        {"U converts, the list restores the case", "SUV3,Red,Grn,Blu", "", {"blu", keyEnter}, "Blu", "", 0},
        {"an upper-case list", "SUV3,RED,GRN,BLU", "", {"grn", keyEnter}, "GRN", "", 0},
        {"a value that matches no entry", "SV3,Red,Grn,Blu", "", {"xyz", keyEnter, keyCtrlBackspace, "red", keyEnter}, "Red", "Bad Value, must be one of Red,Grn,Blu", 3},
        {"the blank fill must match as well", "SV3,Red,Grn,Blu", "", {"re", keyEnter, keyEnd, "d", keyEnter}, "Red", "Bad Value, must be one of Red,Grn,Blu", 2},
        {"the first entry that begins with the value wins", "SV2,ab,AbC,AB", "", {"AB", keyEnter}, "ab", "", 0},
        {"an empty value is accepted", "SV3,Red,Grn,Blu", "", {keyEnter}, "   ", "", 0},
        {"another option letter accepts anything", "SUX3,RED,GRN", "", {"abc", keyEnter}, "ABC", "", 0},
        {"a long template's list ends in ...", longList.c_str(), "", {"q", keyEnter, keyCtrlBackspace, "abc", keyEnter}, "abc       ", "Bad Value, must be one of xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...", 1},
        {"a template of 52 characters is quoted without ...", list52, "", {"q", keyEnter, keyCtrlBackspace, "aa", keyEnter}, "aa", "Bad Value, must be one of aa,bb,cc,dd,ee,ff,gg,hh,ii,jj,kk,ll,mm,nn,oo,ppp", 1},
        {"a template of 53 characters is quoted with ...", list53, "", {"q", keyEnter, keyCtrlBackspace, "aa", keyEnter}, "aa", "Bad Value, must be one of aa,bb,cc,dd,ee,ff,gg,hh,ii,jj,kk,ll,mm,nn,oo,pppp...", 1},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

// The value starts at column 1 + 8 = 9, so margin 14 leaves six columns for the edit. After Enter
// the list's spelling is written in its full 10 characters, columns 9 to 18, past the margin.
TEST_F(FieldEdit, AnAcceptedListValueIsShownAtFullLength) {
    rightMargin = 14;
    char value[16] = "";
    press({"GREEN", keyEnter});
    currentField = 1;
    editField(1, 1, fieldRow, "Colour: ", "SV10,green     ,red       ", value);
    EXPECT_EQ(std::string(value), "green     ");
    // While it was edited it stopped at the margin.
    EXPECT_EQ(atKey(5).text(9, fieldRow, 7), "GREEN  ");
    EXPECT_EQ(atKey(5).attribute(15, fieldRow), 0x07);
    EXPECT_EQ(headless::textAt(9, fieldRow, 10), "green     ");
    EXPECT_EQ(headless::attributeAt(18, fieldRow), brightColour);
}

TEST_F(FieldEditor, TheFileFieldOfTheSetupScreen) {
    rightMargin = 78;
    char value[64] = "*.PCX";
    press({"c:\\pics\\moon.pcx", keyEnter});
    currentField = 1;
    editField(1, promptColumn, 5, filePrompt.c_str(), "U60,", value);
    EXPECT_EQ(std::string(value), "C:\\PICS\\MOON.PCX" + std::string(44, ' '));
    // The edit started at column 31, in reverse, 48 columns wide.
    EXPECT_EQ(atKey(0).column, 31);
    EXPECT_EQ(atKey(0).text(31, 5, 48), "*.PCX" + std::string(43, ' '));
    EXPECT_EQ(atKey(0).attribute(78, 5), reverseColour);
    EXPECT_EQ(atKey(0).attribute(79, 5), 0x07);
    EXPECT_EQ(atKey(0).attribute(promptColumn, 5), promptColour);
}

struct ClipCase {
    const char* name;
    int16_t column;
    const char* prompt;
    const char* fieldTemplate;
    const char* value;
    const char* shown;
};

// The space left is margin - value column + 1. Text at 60 + 6 = 66 has 13 columns and a date at 76
// has 3, and both keep their beginning; a number at 78 has one and keeps its last digit. The
// yes/no value at 80 is past the margin and is drawn all the same.
TEST_F(FieldEditor, TheShownWidthStopsAtTheRightMargin) {
    // clang-format off
    const ClipCase cases[] = {
        {"text", 60, "Name: ", "A20,", "abcdefghijklmnopqrst", "abcdefghijklm"},
        {"a number keeps its right end", 70, "Number: ", "5I,", "12345", "5"},
        {"a date", 70, "Date: ", "C,", "12/31/94", "12/"},
        {"the yes/no field is not clipped", 72, "Again?: ", "YN,", "Y", "Y"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SetUp();
        rightMargin = 78;
        char value[32];
        std::strcpy(value, c.value);
        editField(1, c.column, fieldRow, c.prompt, c.fieldTemplate, value);
        const int valueColumn = c.column + static_cast<int>(std::strlen(c.prompt));
        const int width = static_cast<int>(std::strlen(c.shown));
        EXPECT_EQ(headless::textAt(valueColumn, fieldRow, width), c.shown) << c.name;
        // The last visible column is bright and the one after it still has 0x07, which fixes the
        // width; the text check alone would also pass for a wider field.
        EXPECT_EQ(headless::attributeAt(valueColumn + width - 1, fieldRow), brightColour) << c.name;
        EXPECT_EQ(headless::attributeAt(valueColumn + width, fieldRow), 0x07) << c.name;
        TearDown();
    }
}

// An empty string and eight blanks both count as no date. With T, today's date is then stored in
// the template's form, even in a display pass; without T the value stays as it was and blanks are
// shown. An existing date is not replaced.
TEST_F(FieldEditor, DatesWithTodayAndTheInternalForm) {
    struct {
        const char* fieldTemplate;
        const char* initial;
        const char* stored;
        const char* shown;
    } const cases[] = {
        {"C,T", "", "02/29/96", "02/29/96"},
        {"C,T", "        ", "02/29/96", "02/29/96"},
        {"CI,T", "", "96/02/29", "02/29/96"},
        {"ci,t", "", "96/02/29", "02/29/96"},
        {"C,T", "01/01/95", "01/01/95", "01/01/95"},
        {"CI,T", "95/01/02", "95/01/02", "01/02/95"},
        {"C,", "", "", "        "},
        {"CI,", "        ", "        ", "        "},
    };
    for (const auto& c : cases) {
        char value[16];
        std::strcpy(value, c.initial);
        currentField = 0;
        editField(1, 10, fieldRow, "Date: ", c.fieldTemplate, value);
        EXPECT_EQ(std::string(value), c.stored) << c.fieldTemplate << " " << c.initial;
        // The cases draw over the same columns without clearing the screen, so the blank ones also
        // show that the date drawn before them is overwritten.
        EXPECT_EQ(headless::textAt(16, fieldRow, 8), c.shown)
            << c.fieldTemplate << " " << c.initial;
    }
}

// Field 0 makes the call a display pass, field 1 an edit pass. Both keys stay queued, so the edit
// pass returned without reading input.
TEST_F(FieldEditor, OtherTypeLettersAreNeitherDrawnNorEdited) {
    char value[16] = "keep";
    press({"x", keyEnter});
    for (int16_t field : std::initializer_list<int16_t>{0, 1}) {
        currentField = field;
        editField(1, 10, fieldRow, "Prompt: ", "Q10,", value);
    }
    EXPECT_EQ(std::string(value), "keep");
    EXPECT_EQ(headless::rowText(fieldRow), std::string(80, ' '));
    EXPECT_EQ(headless::pendingKeys(), 2u);
}

// Six characters take the cursor from 10 to 16. The second prompt would end at column 82 and wraps
// at 80, so the cursor lands on 83 - 80 = 3 in the next row.
TEST_F(FieldEditor, ShowPromptPutsTheCursorAfterThePrompt) {
    showPrompt(10, 4, 0x4E, "Name: ");
    EXPECT_EQ(headless::textAt(10, 4, 6), "Name: ");
    EXPECT_EQ(headless::attributeAt(10, 4), 0x4E);
    EXPECT_EQ(cursorColumn(), 16);
    EXPECT_EQ(cursorRow(), 4);
    showPrompt(75, 4, 0x4E, "Prompt: ");
    EXPECT_EQ(cursorColumn(), 3);
    EXPECT_EQ(cursorRow(), 5);
}

// Month and day are filled to two digits and the year keeps its last two, so the year 2000 gives
// 00.
TEST_F(FieldEditor, TodayComesFromTheSystemDate) {
    char today[16];
    EXPECT_EQ(std::string(todayDate(today)), "02/29/96");
    dos::setTestDate(2000, 1, 5);
    EXPECT_EQ(std::string(todayDate(today)), "01/05/00");
}

} // namespace
