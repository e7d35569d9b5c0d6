// Key codes, the key history, the message line and the tones.
#include <vector>

#include "platform/console/backend.h"
#include "support/screen_spy.h"
#include "tui_fixture.h"

namespace {

// Checks the path of a key from the back end to its code, and what messages leave on row 25 and in
// the record of tones. Keys are queued in the headless console first and then taken with getKey or
// readKey, or only looked at with keyWaiting. The key history and the last error outlive a single
// call, so the history test counts from where the ring stands, and a reset of tuiState empties
// both.
struct KeyCase {
    const char* name;
    BiosKey bios;
    KeyCode expected;
};

class KeyConversion : public TuiTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyConversion, GetKeyGivesTheCodeAndKeepsItInLastKey) {
    headless::pushKey(GetParam().bios);
    EXPECT_EQ(getKey(), GetParam().expected) << GetParam().name;
    EXPECT_EQ(lastKey, GetParam().expected);
}

// A key with a character gives that character, unsigned, so 200 does not turn negative. With
// character 0 the code is the negated scan code: 0x3B is 59 and gives -59, and 0x84 gives -132,
// which would not fit in a signed byte.
INSTANTIATE_TEST_SUITE_P(Keys, KeyConversion,
                         ::testing::Values(KeyCase{"F1", biosKey(0x3B, 0), -59},
                                           KeyCase{"Alt-X", biosKey(0x2D, 0), -45},
                                           KeyCase{"Enter", biosKey(0x1C, 13), 13},
                                           KeyCase{"character 200", biosKey(0, 200), 200},
                                           KeyCase{"character 255", biosKey(0, 255), 255},
                                           KeyCase{"Ctrl-PgUp", biosKey(0x84, 0), -132},
                                           KeyCase{"Ctrl-Backspace", biosKey(0x0E, 127), 127}));

TEST_F(TuiTest, KeyWaitingPeeksAndReadKeyConsumesOnce) {
    headless::pushKeyCode(-80);
    EXPECT_EQ(keyWaiting(), -80);
    EXPECT_EQ(keyWaiting(), -80);
    EXPECT_EQ(readKey(), -80);
    EXPECT_EQ(keyWaiting(), 0);
    EXPECT_EQ(lastKey, 0); // readKey leaves lastKey alone
}

// Counts the looks at the keyboard: those that wait and those that do not.
struct LookCounter final : PassThroughBackend {
    int quickLooks = 0;
    int waitingLooks = 0;
    bool pollKey(int timeout_ms, BiosKey& key) override {
        ++(timeout_ms == 0 ? quickLooks : waitingLooks);
        return inner->pollKey(timeout_ms, key);
    }
};

TEST_F(TuiTest, WaitingForAKeyDoesNotSpin) {
    LookCounter counter;
    counter.inner = &consoleBackend();
    setConsoleBackend(&counter);
    headless::pushKeyCode('x', 3); // comes only after a few quick looks
    const KeyCode key = getKey();
    // Put back before the checks, because the counter is a local and must not stay installed when
    // the test returns.
    setConsoleBackend(counter.inner);
    EXPECT_EQ(key, 'x');
    EXPECT_GE(counter.waitingLooks, 1) << "the wait must sleep in the platform";
    EXPECT_LE(counter.quickLooks, 3) << "a busy poll looked " << counter.quickLooks << " times";
}

TEST_F(TuiTest, HistoryRingWrapsAfter101Keys) {
    // The ring is allocated once and kept; start counting from where it is.
    headless::pushKeyCode('a');
    getKey();
    const int16_t start = keyHistoryIndex;
    ASSERT_EQ(keyHistory.size(), 101u);
    for (int i = 0; i < 101; ++i) headless::pushKeyCode(static_cast<KeyCode>(1 + i % 100));
    for (int i = 0; i < 101; ++i) getKey();
    EXPECT_EQ(keyHistoryIndex, start);
    // The index names the slot of the latest key. The first of the 101 keys goes to start + 1 and
    // the last, 101 steps on, to start again, over the a. Both have code 1: 1 + 0 % 100 and 1 +
    // 100 % 100.
    EXPECT_EQ(keyHistory[static_cast<std::size_t>(start)], 1 + 100 % 100);
    EXPECT_EQ(keyHistory[static_cast<std::size_t>((start + 1) % 101)], 1);
}

// The last error is kept whole, beyond the 80 columns the line shows, up to
// its 255 bytes, and goes with the rest of the state at a reset.
TEST_F(TuiTest, TheLastErrorIsKeptWholeUntilTheStateIsReset) {
    EXPECT_STREQ(lastErrorText(), "");
    const std::string wide = "Cannot open " + std::string(100, 'X') + ".PNG";
    errorMessage(wide.c_str());
    EXPECT_EQ(lastErrorText(), wide);
    EXPECT_EQ(headless::rowText(25), wide.substr(0, 80));
    errorMessage(std::string(300, 'Y').c_str()); // a path's worth: whole
    EXPECT_EQ(lastErrorText(), std::string(300, 'Y'));
    errorMessage(std::string(5000, 'Z').c_str()); // cut at the bound
    // One byte of the array is kept for the terminating zero, so the longest text is one shorter
    // than its size.
    EXPECT_EQ(lastErrorText(), std::string(tuiState.lastError.size() - 1, 'Z'));
    tuiState.reset();
    EXPECT_STREQ(lastErrorText(), "");
    EXPECT_TRUE(keyHistory.empty());
}

TEST_F(TuiTest, MessageLineCentresInReverseAndClearsInNormal) {
    showMessage("ok");
    // Two characters leave 78 blanks, 39 on each side; the attribute covers these blanks too.
    EXPECT_EQ(headless::rowText(25), std::string(39, ' ') + "ok" + std::string(39, ' '));
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(headless::attributeAt(col, 25), 0x5F);
    showMessage("");
    EXPECT_EQ(headless::rowText(25), std::string(80, ' '));
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(headless::attributeAt(col, 25), 0x17);
    const std::string hundred = std::string(50, 'a') + std::string(50, 'b');
    // A text wider than the row is not centred but loses its end: all 50 of a and 30 of b remain.
    showMessage(hundred.c_str());
    EXPECT_EQ(headless::rowText(25), hundred.substr(0, 80));
}

TEST_F(TuiTest, ErrorBeepsHighAndWarningBuzzesLowAfterTheText) {
    headless::clearRecords();
    errorMessage("Bad");
    // Three characters leave 77 blanks, 38 of them on the left, so the text starts in column 39.
    EXPECT_EQ(headless::textAt(39, 25, 3), "Bad");
    warnMessage("Hmm");
    ASSERT_EQ(headless::tones().size(), 2u);
    EXPECT_EQ(headless::tones()[0].frequency, 1193280u / 596);
    EXPECT_EQ(headless::tones()[0].duration_ms, 50u);
    EXPECT_EQ(headless::tones()[1].frequency, 1193280u / 11932);
    EXPECT_EQ(headless::tones()[1].duration_ms, 50u);
}

TEST_F(TuiTest, CursorPositionIsOneBased) {
    gotoXY(31, 6);
    EXPECT_EQ(cursorColumn(), 31);
    EXPECT_EQ(cursorRow(), 6);
}

} // namespace
