// The number and date editors: numeric pictures, the range, syntax and
// pattern checks with their messages and sounds, the normalised values, and
// the date checks and conversions.
#include <string>
#include <vector>

#include "forms/validators.h"
#include "forms_fixture.h"

namespace {

// Runs tables of cases through the parsing, editing and conversion of numbers and dates. The
// picture and date-check tests call the functions directly, while the editor fixtures queue
// scripted keys, place the cursor at this field and let the edit run to its end. Since one call
// takes all the keys, what happened in between is read afterwards from the screen recorded at a
// given key. A refused entry is followed by a second edit within the same call, which puts the
// value right so that the call can return.
constexpr int16_t fieldColumn = 20;
constexpr int16_t fieldRow = 5;

// width is what parseNumericPicture returns; the other three numbers come back through its
// reference arguments. The width is their sum plus one for a decimal point, so 5I.DD gives 5 + 1 +
// 2 = 8. F pictures differ: F8 is 8 wide, and its 7 decimals lie within that width.
struct PictureCase {
    const char* picture;
    int16_t width;
    int16_t digitCount;
    int16_t fixedPositions;
    int16_t decimals;
};

TEST(NumericPicture, TheValidatorsTable) {
    // clang-format off
    const PictureCase cases[] = {
        {"5I", 5, 5, 0, 0},
        {"I", 10, 10, 0, 0},
        {"5Z", 5, 5, 0, 0},
        {"5I.DD", 8, 5, 0, 2},
        {"DDD", 3, 0, 3, 0},
        {"DDD.D", 5, 0, 3, 1},
        {"F8", 8, 8, 0, 7},
        {"5i.dd", 8, 5, 0, 2},
        {"ddd", 3, 0, 3, 0},
        {"Z", 10, 10, 0, 0},
        {"f3", 3, 3, 0, 2},
        {"DD5I", 7, 5, 2, 0},
        {".DD", 3, 0, 0, 2},
        {"", 0, 0, 0, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Starting at -1 shows whether the parser sets its outputs at all. With 0 here, the zeros
        // expected for the empty picture would pass even if nothing were written.
        int16_t digits = -1, fixed = -1, decimals = -1;
        EXPECT_EQ(parseNumericPicture(c.picture, digits, fixed, decimals), c.width) << c.picture;
        EXPECT_EQ(digits, c.digitCount) << c.picture;
        EXPECT_EQ(fixed, c.fixedPositions) << c.picture;
        EXPECT_EQ(decimals, c.decimals) << c.picture;
    }
}

TEST(NumericPicture, PicturesOutsideTheSystemsOwnForms) {
    // A digit count of two digits is read whole; a digit without its letter
    // leaves the point to the decimals.
    const PictureCase cases[] = {{"12I", 12, 12, 0, 0}, {"5.DD", 8, 5, 0, 2}};
    for (const auto& c : cases) {
        int16_t digits = 0, fixed = 0, decimals = 0;
        EXPECT_EQ(parseNumericPicture(c.picture, digits, fixed, decimals), c.width) << c.picture;
        EXPECT_EQ(digits, c.digitCount) << c.picture;
        EXPECT_EQ(decimals, c.decimals) << c.picture;
    }
}

struct NumberCase {
    const char* name;
    const char* picture;
    float minimum;
    float maximum;
    const char* initial;
    Keys firstEdit;       // ends with Enter
    const char* message;  // after the first edit; "" when it was accepted
    unsigned tone;        // of that message
    Keys secondEdit;      // when the first was refused
    const char* expected; // the value left in the buffer
    const char* shown;    // right-justified in the picture's width
};

// 1e10 is 9765625 × 1024, and 9765625 fits the 24 significant bits of a float, so the limit is
// held exactly and the range message can print it as 10000000000.
constexpr float unlimited = 1e10f;

class NumberEditor : public FormsTest {
  protected:
    void run(const NumberCase& c) {
        // The framework calls SetUp and TearDown once per test, not per table row, so the row
        // brings its own pair. The tone checks below compare the whole recorded list and would
        // fail on a tone left by an earlier row.
        SetUp();
        SCOPED_TRACE(c.name);
        char value[32] = {};
        std::strcpy(value, c.initial);
        press(c.firstEdit);
        // Both edits are queued before editNumber starts, since it does not return between them.
        // For an accepted row this adds no keys.
        press(c.secondEdit);
        gotoXY(fieldColumn, fieldRow);
        editNumber(value, c.picture, c.minimum, c.maximum);
        EXPECT_EQ(std::string(value), c.expected) << c.name;
        // shown includes the leading blanks, so its length is the full field width.
        const int width = static_cast<int>(std::strlen(c.shown));
        EXPECT_EQ(headless::textAt(fieldColumn, fieldRow, width), c.shown) << c.name;
        EXPECT_EQ(headless::attributeAt(fieldColumn, fieldRow), brightColour) << c.name;
        // Keys are numbered from 0, so the length of the first edit is the number of the key after
        // it: 9000 and Enter are keys 0 to 4, and key 5 opens the second edit.
        if (c.message[0] != '\0') {
            // The message is on row 25 when the next edit reads its first key.
            EXPECT_EQ(atKey(c.firstEdit.codes.size()).message(), c.message) << c.name;
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{c.tone}) << c.name;
        } else {
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{}) << c.name;
        }
        EXPECT_EQ(message(), "") << c.name;
        expectScriptUsed();
        TearDown();
    }
};

const char* const rangeMessage = "Error, number must be between 0 and 8000.";
// Comes with beepFrequency, whereas range, pattern and character refusals come with buzzFrequency.
const char* const badNumber = "Bad number, please re-enter.";

// 12.7 under 5I is cut to 12, not rounded to 13. In the 0.1 row, the minimum 0.1f is slightly more
// than the double 0.1, about 0.1000000015, so a comparison in double would refuse the entry as too
// small; after narrowing the two are equal, and the bound itself is allowed.
TEST_F(NumberEditor, AcceptedEntries) {
    // clang-format off
    const NumberCase cases[] = {
        {"007 loses its leading zeros", "5I", 0, 8000, "", {"007", keyEnter}, "", 0, {}, "7", "    7"},
        {"an empty entry stays empty", "5I", 0, 8000, "", {keyEnter}, "", 0, {}, "", "     "},
        {"a right-justified value is edited without its blanks", "5I", 0, 8000, " 8000", {keyEnter}, "", 0, {}, "8000", " 8000"},
        {"0 stays", "5I", 0, 8000, "", {"0", keyEnter}, "", 0, {}, "0", "    0"},
        {"a point of an integer picture goes", "5I", 0, 8000, "12.7", {keyEnter}, "", 0, {}, "12", "   12"},
        {"DDD keeps its zeros", "DDD", 0, 999, "", {"007", keyEnter}, "", 0, {}, "007", "007"},
        {"5I.DD fills the decimals", "5I.DD", 0, unlimited, "", {"3", keyEnter}, "", 0, {}, "3.00", "    3.00"},
        {"5I.DD puts 0 before a point", "5I.DD", 0, unlimited, "", {".5", keyEnter}, "", 0, {}, "0.50", "    0.50"},
        {"5I.DD after a trailing point", "5I.DD", 0, unlimited, "", {"3.", keyEnter}, "", 0, {}, "3.00", "    3.00"},
        {"5I.DD with one decimal typed", "5I.DD", 0, unlimited, "", {"3.5", keyEnter}, "", 0, {}, "3.50", "    3.50"},
        {"00.5 becomes 0.5", "5I.DD", 0, unlimited, "", {"00.5", keyEnter}, "", 0, {}, "0.50", "    0.50"},
        {"5Z fills with zeros", "5Z", 0, unlimited, "", {"42", keyEnter}, "", 0, {}, "00042", "00042"},
        {"5Z makes an empty entry zeros", "5Z", 0, unlimited, "", {keyEnter}, "", 0, {}, "00000", "00000"},
        {"-5 with a minimum below 0", "5I", -100, 100, "", {"-5", keyEnter}, "", 0, {}, "-5", "   -5"},
        {"-007 loses its zeros behind the sign", "5I", -100, 100, "", {"-007", keyEnter}, "", 0, {}, "-7", "   -7"},
        {"a lower-case picture", "5i.dd", 0, unlimited, "", {"3", keyEnter}, "", 0, {}, "3.00", "    3.00"},
        {"F pictures are not filled", "F8", 0, unlimited, "", {"3.14", keyEnter}, "", 0, {}, "3.14", "    3.14"},
        {"the entry is narrowed to float before the range test", "1I.D", 0.1f, 9, "", {"0.1", keyEnter}, "", 0, {}, "0.1", "0.1"},
        {"Esc ends the edit with the value checked", "5I", 0, 8000, "", {"42", keyEsc}, "", 0, {}, "42", "   42"},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

// The rows also fix the order of the checks: 500- is both malformed and out of range and gets the
// range message, while 5- is in range and reaches the syntax check. In the F12 row eleven nines
// exceed the limit, but ten nines pass, because floats near 1e10 are 1024 apart and 9999999999
// rounds to the limit itself. The last row has no Enter in its first edit: the minus sign is
// refused as it is typed, and the same edit goes on with 5.
TEST_F(NumberEditor, RefusedEntries) {
    // clang-format off
    const NumberCase cases[] = {
        {"9000 is above the range", "5I", 0, 8000, "", {"9000", keyEnter}, rangeMessage, buzzFrequency, {keyCtrlBackspace, "7", keyEnter}, "7", "    7"},
        {"DDD refuses 7", "DDD", 0, 999, "", {"7", keyEnter}, "Error, entry must fit the pattern 'DDD'.", buzzFrequency, {keyCtrlBackspace, "007", keyEnter}, "007", "007"},
        {"the pattern is named upper-cased", "ddd", 0, 999, "", {"7", keyEnter}, "Error, entry must fit the pattern 'DDD'.", buzzFrequency, {keyIns, "0", keyIns, "0", keyEnter}, "007", "007"},
        {"5I.DD refuses three decimals", "5I.DD", 0, unlimited, "", {"3.456", keyEnter}, "Error, entry must fit the pattern '5I.DD'.", buzzFrequency, {keyEnd, keyBackspace, keyEnter}, "3.45", "    3.45"},
        {"DDD.D wants three integer digits", "DDD.D", 0, unlimited, "", {"12.4", keyEnter}, "Error, entry must fit the pattern 'DDD.D'.", buzzFrequency, {keyCtrlBackspace, "123.4", keyEnter}, "123.4", "123.4"},
        {"5- inside the range is a bad number", "5I", -100, 100, "", {"5-", keyEnter}, badNumber, beepFrequency, {keyEnd, keyBackspace, keyEnter}, "5", "    5"},
        {"500- outside the range draws the range message", "5I", -100, 100, "", {"500-", keyEnter}, "Error, number must be between -100 and 100.", buzzFrequency, {keyCtrlBackspace, "50", keyEnter}, "50", "   50"},
        {"two minus signs", "5I", -100, 100, "", {"--5", keyEnter}, badNumber, beepFrequency, {keyDel, keyEnter}, "-5", "   -5"},
        {"two points", "5I.DD", 0, unlimited, "", {"1.2.3", keyEnter}, badNumber, beepFrequency, {keyCtrlBackspace, "1.2", keyEnter}, "1.20", "    1.20"},
        {"fractions in the range message", "5I.DD", 0.5f, 8000, "", {"0.25", keyEnter}, "Error, number must be between 0.5 and 8000.", buzzFrequency, {keyCtrlBackspace, "1", keyEnter}, "1.00", "    1.00"},
        {"the open range is printed whole", "F12", -unlimited, unlimited, "", {"99999999999", keyEnter}, "Error, number must be between -10000000000 and 10000000000.", buzzFrequency, {keyEnd, keyBackspace, keyEnter}, "9999999999", "  9999999999"},
        {"the minus sign is not in the set of a minimum of 0", "5I", 0, 8000, "", {"-"}, "Bad entry '-', only '0123456789' allowed.", buzzFrequency, {"5", keyEnter}, "5", "    5"},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

TEST_F(NumberEditor, TheRangeMessageRepeatsUntilTheEntryFits) {
    char value[16] = "";
    press(
        {"9000", keyEnter, keyCtrlBackspace, "8001", keyEnter, keyCtrlBackspace, "8000", keyEnter});
    gotoXY(fieldColumn, fieldRow);
    editNumber(value, "5I", 0, 8000);
    EXPECT_EQ(std::string(value), "8000");
    // 9000 and Enter are keys 0 to 4, the clearing key is 5, and 8001 and Enter are 6 to 10, so
    // keys 5 and 11 are the first ones read after the two refusals.
    EXPECT_EQ(atKey(5).message(), rangeMessage);
    EXPECT_EQ(atKey(11).message(), rangeMessage);
    EXPECT_EQ(toneFrequencies(), (std::vector<unsigned>{buzzFrequency, buzzFrequency}));
    // Each new edit starts at the field's position with the value as left.
    EXPECT_EQ(atKey(5).column, fieldColumn);
    // While being edited the value is left-justified; the blanks move to its left once it is
    // accepted.
    EXPECT_EQ(atKey(5).text(fieldColumn, fieldRow, 5), "9000 ");
}

struct DateCase {
    const char* name;
    const char* initial;
    Keys firstEdit;
    const char* message; // after the first edit; "" when it was accepted
    Keys secondEdit;
    const char* expected;
};

const char* const badDate = "Bad Date, re-enter or erase (MM/DD/YY or MMDDYY)";

class DateEditor : public FormsTest {
  protected:
    void run(const DateCase& c) {
        SetUp();
        SCOPED_TRACE(c.name);
        char date[16] = {};
        std::strcpy(date, c.initial);
        press(c.firstEdit);
        press(c.secondEdit);
        gotoXY(fieldColumn, fieldRow);
        editDate(date);
        EXPECT_EQ(std::string(date), c.expected) << c.name;
        // The padding makes an erased date expect eight blanks, so digits left on the screen would
        // fail the row.
        EXPECT_EQ(headless::textAt(fieldColumn, fieldRow, 8),
                  (std::string(c.expected) + "        ").substr(0, 8))
            << c.name;
        EXPECT_EQ(headless::attributeAt(fieldColumn, fieldRow), brightColour) << c.name;
        if (c.message[0] != '\0') {
            EXPECT_EQ(atKey(c.firstEdit.codes.size()).message(), c.message) << c.name;
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency}) << c.name;
        } else {
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{}) << c.name;
        }
        expectScriptUsed();
        TearDown();
    }
};

// Six digits without separators split into pairs, so 123194 is 12/31/94, but 12319 cannot be split
// that way and is refused. Year 00 counts as a leap year. The date with a blank in it has to be
// the initial value, since a blank is not among the characters that may be typed.
TEST_F(DateEditor, TypedForms) {
    // Ctrl-Backspace clears the refused text, which the new edit still holds, before a valid date
    // is typed.
    const Keys retype = {keyCtrlBackspace, "1/1/95", keyEnter};
    // clang-format off
    const DateCase cases[] = {
        {"MMDDYY", "", {"123194", keyEnter}, "", {}, "12/31/94"},
        {"minus signs", "", {"2-29-96", keyEnter}, "", {}, "02/29/96"},
        {"29 February of a leap year", "", {"2/29/00", keyEnter}, "", {}, "02/29/00"},
        {"29 February of another year", "", {"2/29/95", keyEnter}, badDate, retype, "01/01/95"},
        {"month 13", "", {"13/01/94", keyEnter}, badDate, retype, "01/01/95"},
        {"month 0", "", {"0/1/95", keyEnter}, badDate, retype, "01/01/95"},
        {"31 April", "", {"4/31/95", keyEnter}, badDate, retype, "01/01/95"},
        {"30 April", "", {"4/30/95", keyEnter}, "", {}, "04/30/95"},
        {"a three-digit year", "", {"1/1/100", keyEnter}, badDate, retype, "01/01/95"},
        {"no year", "", {"1/2", keyEnter}, badDate, retype, "01/01/95"},
        {"an empty day", "", {"1//95", keyEnter}, badDate, retype, "01/01/95"},
        {"five digits", "", {"12319", keyEnter}, badDate, retype, "01/01/95"},
        {"blanks inside are dropped", "1 /1/95", {keyEnter}, "", {}, "01/01/95"},
        {"an erased date is accepted empty", "12/31/94", {keyCtrlBackspace, keyEnter}, "", {}, ""},
        {"an empty date is accepted", "", {keyEnter}, "", {}, ""},
        {"a display-form date stays", "12/31/94", {keyEnter}, "", {}, "12/31/94"},
        {"only digits and separators may be typed", "", {"a"}, "Bad entry 'a', only '1234567890/-' allowed.", {"1/1/95", keyEnter}, "01/01/95"},
    };
    // clang-format on
    for (const auto& c : cases) run(c);
}

// A refused date is not normalised: it keeps its minus signs and gets no leading zero. Home puts
// the cursor on the month, where 3 replaces the 2 and makes 3-29-95, a date that exists.
TEST_F(DateEditor, ARefusedDateIsShownAgainAsTyped) {
    char date[16] = "";
    press({"2-29-95", keyEnter, keyHome, "3", keyEnter});
    gotoXY(fieldColumn, fieldRow);
    editDate(date);
    // The seven characters and Enter are keys 0 to 7, so key 8, Home, is the first of the second
    // edit.
    const ScreenAtKey& secondEdit = atKey(8);
    EXPECT_EQ(secondEdit.message(), badDate);
    EXPECT_EQ(secondEdit.text(fieldColumn, fieldRow, 8), "2-29-95 ");
    EXPECT_EQ(secondEdit.column, fieldColumn);
    EXPECT_EQ(std::string(date), "03/29/95");
}

struct ValidateCase {
    const char* input;
    bool valid;
    const char* output; // when valid
};

// Leading zeros do not count against a part, so 00003 is month 3, and a one-digit year gets a
// zero. Two different separators in one date are refused. 99999999999 does not fit 32 bits and
// must not wrap round into a valid month.
TEST(DateCheck, ValidateDate) {
    // clang-format off
    const ValidateCase cases[] = {
        {"12/31/94", true, "12/31/94"},
        {"2-29-96", true, "02/29/96"},
        {"1/1/0", true, "01/01/00"},
        {"2/29/95", false, ""},
        {"13/01/94", false, ""},
        {"2/29/00", true, "02/29/00"},
        {"12/32/94", false, ""},
        {"0/10/94", false, ""},
        {"1/0/94", false, ""},
        {"1/1/", false, ""},
        {"/1/94", false, ""},
        {"1-1/94", false, ""},
        {" 3 / 4 / 05", true, "03/04/05"},
        {"00003/4/5", true, "03/04/05"},
        {"99999999999/1/1", false, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        // validateDate rewrites its argument, so the literal is copied to a buffer with room to
        // grow: 1/1/0 has 5 characters and 01/01/00 has 8.
        char date[32];
        std::strcpy(date, c.input);
        EXPECT_EQ(validateDate(date), c.valid) << c.input;
        if (c.valid) {
            EXPECT_EQ(std::string(date), c.output) << c.input;
        }
    }
}

TEST(DateCheck, InternalAndDisplayForms) {
    const struct {
        const char* display;
        const char* internal;
    } cases[] = {{"12/31/94", "94/12/31"}, {"02/29/00", "00/02/29"}};
    for (const auto& c : cases) {
        char out[16];
        EXPECT_EQ(std::string(toInternalDate(c.display, out)), c.internal);
        EXPECT_EQ(std::string(toDisplayDate(c.internal, out)), c.display);
    }
    for (const char* empty : {"", "        "}) {
        // The old contents show whether an empty date is really written as an empty string.
        char out[16] = "garbage";
        EXPECT_EQ(std::string(toInternalDate(empty, out)), "");
        std::strcpy(out, "garbage");
        EXPECT_EQ(std::string(toDisplayDate(empty, out)), "");
    }
    char inPlace[16] = "12/31/94";
    // Source and target are one buffer. The year goes where the month stood, so the month must be
    // read before the year is written.
    toInternalDate(inPlace, inPlace);
    EXPECT_EQ(std::string(inPlace), "94/12/31");
}

} // namespace
