// Form navigation: the moves of nextField unlinked and linked, a whole form
// driven by keys, and promptField with its colours and saved globals.
#include <string>
#include <vector>

#include "forms/navigation.h"
#include "forms_fixture.h"

namespace {

// Drives nextField and promptField through the globals they share, where currentField is the
// user's place and lastKey the last key read. The move tables set both by hand and make one call
// per row. The five-field form feeds scripted keys to editField and loops until nextField returns
// false. The prompt tests seed the globals and compare them after the call with a copy. Screens
// are looked up by key index, counted from 0, as they stood when that key was read.
constexpr int16_t fieldCount = 5;
// One past the last field, here 6, is what currentField holds once a form has ended.
constexpr int16_t formEnded = fieldCount + 1;
constexpr KeyCode keyF2 = -60;
constexpr KeyCode keyF5 = -63;

struct MoveCase {
    int16_t from;
    KeyCode key;
    int16_t to;
    int16_t pageChange;
    bool badKey; // "Bad key pressed" with a buzz
};

// Keeps every tone in order, so comparing with a one-element vector checks the pitch and the count
// together.
std::vector<unsigned> toneFrequencies() {
    std::vector<unsigned> out;
    for (const headless::Tone& tone : headless::tones()) out.push_back(tone.frequency);
    return out;
}

void runMoves(const MoveCase* cases, size_t count, bool linked, bool endOnOtherKeys) {
    for (size_t i = 0; i < count; ++i) {
        const MoveCase& c = cases[i];
        SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
        // Tones and message text of an earlier row must not count here, as a row without a bad key
        // expects silence and an empty row 25.
        headless::clearRecords();
        showMessage("");
        currentField = c.from;
        lastKey = c.key;
        // Only the difference matters: a row with -1 expects page 6, one with +1 expects 8.
        int16_t page = 7;
        const bool goesOn = nextField(fieldCount, endOnOtherKeys, linked, page);
        EXPECT_EQ(currentField, c.to);
        EXPECT_EQ(goesOn, c.to <= fieldCount);
        EXPECT_EQ(page, 7 + c.pageChange);
        EXPECT_EQ(lastKey, c.key);
        if (c.badKey) {
            EXPECT_EQ(trimmed(headless::rowText(25)), "Bad key pressed");
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency});
        } else {
            EXPECT_EQ(trimmed(headless::rowText(25)), "");
            EXPECT_TRUE(headless::tones().empty());
        }
    }
}

using FormNavigation = FormsTest;

// Without links the moves stop at the edges: Down on field 5 and Up on field 1 stay there without
// a buzz. In these rows only Enter on the last field and Esc give 6. Key 0 keeps the field
// silently, an unknown key keeps it with the message.
TEST_F(FormNavigation, NotLinked) {
    // clang-format off
    const MoveCase cases[] = {
        {0, keyEnter, 1, 0, false}, {0, keyUp, 1, 0, false},
        {1, keyEnter, 2, 0, false}, {4, keyEnter, 5, 0, false}, {5, keyEnter, formEnded, 0, false},
        {2, keyDown, 3, 0, false},  {5, keyDown, 5, 0, false},
        {3, keyPgDn, 5, 0, false},  {3, keyPgUp, 1, 0, false},
        {3, keyUp, 2, 0, false},    {1, keyUp, 1, 0, false},
        {1, keyEsc, formEnded, 0, false}, {3, keyEsc, formEnded, 0, false}, {5, keyEsc, formEnded, 0, false},
        {3, KeyCode{0}, 3, 0, false},
        {3, keyF2, 3, 0, true}, {2, keyF1, 2, 0, true}, {2, keyTab, 2, 0, true}, {2, KeyCode{'x'}, 2, 0, true},
    };
    // clang-format on
    runMoves(cases, std::size(cases), false, false);
}

// Keys that were refused as bad now end the form silently. Key 0 and Down on the last field still
// keep the user where they are.
TEST_F(FormNavigation, EndOnOtherKeys) {
    // clang-format off
    const MoveCase cases[] = {
        {3, keyF2, formEnded, 0, false}, {2, keyF1, formEnded, 0, false},
        {3, KeyCode{0}, 3, 0, false}, {3, keyEnter, 4, 0, false}, {5, keyDown, 5, 0, false},
    };
    // clang-format on
    runMoves(cases, std::size(cases), false, true);
}

// A move over the edge now ends the form and turns the page: from page 7, PgDn on field 2 gives
// page 8 and Up on field 1 gives page 6. Esc leaves the page alone. From 0, Up enters at field 5
// instead of 1.
TEST_F(FormNavigation, Linked) {
    // clang-format off
    const MoveCase cases[] = {
        {0, keyEnter, 1, 0, false}, {0, keyUp, 5, 0, false}, {0, keyDown, 1, 0, false},
        {2, keyEnter, 3, 0, false}, {5, keyEnter, formEnded, +1, false},
        {4, keyDown, 5, 0, false},  {5, keyDown, formEnded, +1, false},
        {2, keyPgDn, formEnded, +1, false}, {4, keyPgUp, formEnded, -1, false},
        {3, keyUp, 2, 0, false},    {1, keyUp, formEnded, -1, false},
        {3, keyEsc, formEnded, 0, false}, {3, KeyCode{0}, 3, 0, false}, {3, keyF2, 3, 0, true},
    };
    // clang-format on
    runMoves(cases, std::size(cases), true, false);
}

TEST_F(FormNavigation, AFormLeftWithUpStartsTheFormBeforeOnItsLastField) {
    int16_t page = 2;
    currentField = 1;
    lastKey = keyUp;
    EXPECT_FALSE(nextField(fieldCount, false, true, page));
    EXPECT_EQ(page, 1);
    currentField = 0; // the caller starts the form of page 1
    // lastKey still holds keyUp from leaving the other form, and that sends the start from 0 to
    // the last of these 3 fields.
    EXPECT_TRUE(nextField(3, false, true, page));
    EXPECT_EQ(currentField, 3);
}

// The form loop as the setup screen writes it, over five text fields.
class FiveFieldForm : public FormsTest {
  protected:
    char values[fieldCount][16] = {"", "", "", "", ""};
    std::vector<int16_t> edited; // the field of each edit pass
    // The caller's own reaction: keep the user on field 2 after F1.
    bool helpOnSecondField = false;

    // The first pass has currentField 0, which matches no field number, so nothing is recorded and
    // nextField moves on to field 1. Each pass calls editField for all five fields.
    void runForm() {
        currentField = 0;
        int16_t page = 0;
        do {
            const int16_t field = currentField;
            for (int16_t n = 1; n <= fieldCount; ++n)
                editField(n, 5, static_cast<int16_t>(3 + n), "Field: ", "A10,", values[n - 1]);
            if (field != 0) edited.push_back(field);
            // Has to happen before nextField, which keeps the field silently for key 0 but would
            // refuse F1 with a buzz.
            if (helpOnSecondField && field == 2 && lastKey == keyF1) lastKey = 0;
        } while (nextField(fieldCount, false, false, page));
    }
};

TEST_F(FiveFieldForm, EnterThroughEveryFieldEndsTheForm) {
    press({"a", keyEnter, "b", keyEnter, "c", keyEnter, "d", keyEnter, "e", keyEnter});
    runForm();
    EXPECT_EQ(lastKey, keyEnter);
    EXPECT_EQ(edited, (std::vector<int16_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(std::string(values[4]), "e         ");
    expectScriptUsed();
}

// The path is 1, PgDn to 5, Down stays on 5, Up to 4, F2 stays on 4, PgUp to 1, Down to 2, and Esc
// ends the form.
TEST_F(FiveFieldForm, MovesAndABadKey) {
    press({keyPgDn, keyDown, keyUp, keyF2, keyPgUp, keyDown, keyEsc});
    runForm();
    EXPECT_EQ(lastKey, keyEsc);
    EXPECT_EQ(edited, (std::vector<int16_t>{1, 5, 5, 4, 4, 1, 2}));
    // F2 on field 4 drew the message; it was on the line when the field was
    // edited again.
    EXPECT_EQ(atKey(4).message(), "Bad key pressed");
    // Field n is drawn on row 3 + n, so row 7 is field 4.
    EXPECT_EQ(atKey(4).row, 7);
    EXPECT_EQ(headless::tones().size(), 1u);
    expectScriptUsed();
}

TEST_F(FiveFieldForm, ACallerThatHandlesAKeyKeepsTheFieldWithoutAMessage) {
    helpOnSecondField = true;
    press({keyEnter, keyF1, keyEsc});
    runForm();
    EXPECT_EQ(edited, (std::vector<int16_t>{1, 2, 2}));
    EXPECT_EQ(atKey(2).message(), "");
    EXPECT_TRUE(headless::tones().empty());
}

class PromptField : public FormsTest {
  protected:
    static constexpr uint8_t promptColour = 0x4E; // yellow on red
    void SetUp() override {
        FormsTest::SetUp();
        // The middle of another form.
        currentField = 3;
        fieldFlags = clearOnFirstKey;
        currentPaper = 0x30;
        // Copied after the assignments above, in the order in which the struct below declares its
        // members.
        saved = {attrNormal, currentPaper, fieldFlags, currentField};
    }
    // lastKey is not compared, because it carries a result: the key that ended the prompt.
    void expectStateRestored() {
        EXPECT_EQ(attrNormal, saved.normal);
        EXPECT_EQ(currentPaper, saved.paper);
        EXPECT_EQ(fieldFlags, saved.flags);
        EXPECT_EQ(currentField, saved.field);
    }
    struct {
        uint8_t normal, paper, flags;
        int16_t field;
    } saved{};
};

// F1 is key 0 and is refused, so the message is on screen when "y" is read as key 1. By key 2, the
// Enter, the line has been cleared in the prompt's colour.
TEST_F(PromptField, YesNoAsksAgainAfterABadKey) {
    char value[4] = "N";
    press({keyF1, "y", keyEnter});
    promptField(10, 12, promptColour, "Case sensitive? ", "YN,", value);
    EXPECT_EQ(std::string(value), "Y");
    EXPECT_EQ(lastKey, keyEnter);
    EXPECT_EQ(atKey(1).message(), "Bad key pressed");
    EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency});
    // The prompt and the cleared message line took the given colour.
    EXPECT_EQ(headless::attributeAt(10, 12), promptColour);
    EXPECT_EQ(atKey(2).attribute(1, 25), promptColour);
    expectStateRestored();
    expectScriptUsed();
}

struct PromptCase {
    const char* name;
    uint8_t flags; // in force around the call, as the viewer sets them
    const char* fieldTemplate;
    const char* initial;
    Keys keys;
    const char* expected;
    KeyCode endKey;
    const char* message; // when the key after the first one was read
};

// A single-key template ends on the first accepted key and reports keyEnter even though no Enter
// was pressed: with "U.,ABC", "x" is refused as 'X' and "b" gives "B". Esc is still reported as
// Esc, and "P" reports the key itself, here F5, while trimming "kept  " to "kept".
TEST_F(PromptField, Forms) {
    // clang-format off
    const PromptCase cases[] = {
        {"yes/no with Enter keeps the value", 0, "YN,", "N", {keyEnter}, "N", keyEnter, ""},
        {"yes/no ended with Esc", 0, "YN,", "N", {"y", keyEsc}, "Y", keyEsc, ""},
        {"yes/no erased", 0, "YN,", "N", {keyBackspace, keyEnter}, "", keyEnter, ""},
        {"search text under rawEntry loses its trailing blanks", rawEntry, "A38,", "", {"moon  ", keyEnter}, "moon", keyEnter, ""},
        {"search text ended with Esc", rawEntry, "A38,", "old", {keyEsc}, "old", keyEsc, ""},
        {"a bad key in a text prompt", 0, "A38,", "", {keyDown, "a", keyEnter}, "a", keyEnter, "Bad key pressed"},
        {"single key from a list", 0, "U.,ABC", "C", {"x", "b"}, "B", keyEnter, "Invalid input 'X' only 'ABC' allowed"},
        {"single key: an extended key", 0, "U.,ABC", "", {keyF1, "A"}, "A", keyEnter, "Invalid input '?' only 'ABC' allowed"},
        {"single key: Enter leaves it empty", 0, "A.,ABC", "C", {keyEnter}, "", keyEnter, ""},
        {"single key: Esc leaves it empty", 0, "A.,ABC", "C", {keyEsc}, "", keyEsc, ""},
        {"single key: blank to Z without a list", 0, "A.,", "", {"!"}, "!", keyEnter, ""},
        {"single key: lower case above Z is upper-cased", 0, "A.,", "", {"q"}, "Q", keyEnter, ""},
        {"press a key", 0, "P", "kept  ", {keyF5}, "kept", keyF5, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SetUp();
        SCOPED_TRACE(c.name);
        // Set after SetUp, which puts clearOnFirstKey there. The saved copy has to change too, or
        // expectStateRestored would compare with the seeded flags.
        fieldFlags = c.flags;
        saved.flags = c.flags;
        char value[48];
        std::strcpy(value, c.initial);
        press(c.keys);
        promptField(10, 12, promptColour, "Find: ", c.fieldTemplate, value);
        EXPECT_EQ(std::string(value), c.expected);
        EXPECT_EQ(lastKey, c.endKey);
        // The message is looked up at key 1, so a row that expects one needs at least two keys.
        if (c.message[0] != '\0') {
            EXPECT_EQ(atKey(1).message(), c.message);
            EXPECT_EQ(toneFrequencies(), std::vector<unsigned>{buzzFrequency});
        } else {
            EXPECT_TRUE(headless::tones().empty());
        }
        EXPECT_EQ(headless::textAt(10, 12, 6), "Find: ");
        EXPECT_EQ(headless::attributeAt(10, 12), promptColour);
        expectStateRestored();
        expectScriptUsed();
        TearDown();
    }
}

TEST_F(PromptField, TheSingleKeyChoiceShowsTheValueInReverse) {
    char value[4] = "C";
    press({"a"});
    promptField(10, 12, promptColour, "Pick: ", "U.,ABC", value);
    // "Pick: " takes columns 10 to 15, so the value is at 16. Key 0 shows the screen before "a"
    // replaces the old "C".
    EXPECT_EQ(atKey(0).text(16, 12, 1), "C");
    EXPECT_EQ(atKey(0).attribute(16, 12), reverseColour);
    EXPECT_EQ(atKey(0).column, 16);
}

} // namespace
