// The critical-error prompt on the headless console: what it shows, how the
// keys move and confirm the choice, what it puts back, and what its answers
// do to a file operation that failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/critical.h"
#include "platform/dos/dos_files.h"
#include "support/dos_testing.h"
#include "support/headless.h"
#include "support/scratch_directory.h"
#include "support/screen_spy.h"
#include "tui/critical_error.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/tui_state.h"

namespace {

// Row 25 and the cursor as the user saw them when a key was read.
struct Sight {
    std::string text;
    std::vector<uint8_t> attributes;
    uint16_t cursorShape;
    std::size_t tonesSoFar;
};

// Passes everything to the headless back end and looks at the screen each
// time a key is read.
struct WatchingBackend final : PassThroughBackend {
    std::vector<Sight> sights;

    bool pollKey(int timeout_ms, BiosKey& key) override {
        // One key per wait, so that each read sees the screen of its own
        // moment; the prompt never looks without waiting.
        if (timeout_ms == 0) return false;
        // The key is taken first and the screen looked at after, but the prompt has not acted on
        // it yet, so a sight shows what stood there before this key. Reading n keys gives n
        // sights, and the first is the prompt as it was first drawn.
        const bool got = inner->pollKey(timeout_ms, key);
        if (got) {
            Sight sight{headless::rowText(25), {}, biosCursorShape(), headless::tones().size()};
            for (int column = 1; column <= 80; ++column)
                sight.attributes.push_back(headless::attributeAt(column, 25));
            sights.push_back(sight);
        }
        return got;
    }
};

// Runs the prompt on a fresh headless console. Keys are queued before the call, since the prompt
// returns only once it reads Enter; afterwards the watcher holds what row 25 showed at each read.
class PromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        tuiState.reset();
        initVideo("");
        showMessage("");
        headless::clearRecords();
        // The back end in force has to be noted before the watcher takes its place; the other way
        // round the watcher would pass every call on to itself without end.
        watcher.inner = &consoleBackend();
        setConsoleBackend(&watcher);
        dos::clearFaults();
    }
    void TearDown() override {
        // The watcher is a member of the fixture, so the console must let go of it before the
        // fixture is destroyed. The handler that PromptAnswers installs is taken out here as well.
        setConsoleBackend(watcher.inner);
        dos::harderr(nullptr);
        dos::clearFaults();
    }

    static void pushKeys(std::initializer_list<KeyCode> keys) {
        for (KeyCode key : keys) headless::pushKeyCode(key);
    }
    // The word in reverse video at each key read.
    std::vector<std::string> highlights() const {
        std::vector<std::string> words;
        for (const Sight& sight : watcher.sights) {
            std::string word;
            // The blank inside a choice is in reverse video too and is kept. Two choices lit at
            // once would run together into one string and fail the comparison.
            for (int column = 1; column <= 80; ++column)
                if (sight.attributes[column - 1] == attrReverse) word += sight.text[column - 1];
            words.push_back(word);
        }
        return words;
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-critical"};
    WatchingBackend watcher;
};

TEST_F(PromptTest, DriveNotReadyShowsTheErrorAndTheChoicesAndEnterRetries) {
    pushKeys({keyEnter});
    // The prompt answers 1 to try again, 2 to exit to DOS and 0 to ignore the error.
    EXPECT_EQ(criticalErrorPrompt(2, 0, 0, 0), 1);
    ASSERT_EQ(watcher.sights.size(), 1u);
    const Sight& sight = watcher.sights[0];
    std::string expected(80, ' ');
    expected.replace(0, 16, "Drive not ready:");
    expected.replace(38, 9, "Try again");
    expected.replace(53, 11, "Exit to DOS");
    expected.replace(68, 12, "Ignore error");
    EXPECT_EQ(sight.text, expected);
    auto within = [](int column, int first, int length) {
        return column >= first && column < first + length;
    };
    for (int column = 1; column <= 80; ++column) {
        uint8_t want = attrNormal;
        if (within(column, 1, 16) || within(column, 54, 11) || within(column, 69, 12))
            want = attrBright;
        if (within(column, 39, 9)) want = attrReverse; // the first choice, selected
        EXPECT_EQ(sight.attributes[column - 1], want) << "column " << column;
    }
    EXPECT_EQ(sight.cursorShape, hiddenCursorShape);
}

TEST_F(PromptTest, SixLowHighPairsSoundBeforeTheFirstKey) {
    pushKeys({keyEnter});
    criticalErrorPrompt(0, 0, 0, 0);
    const auto& tones = headless::tones();
    ASSERT_EQ(tones.size(), 12u);
    for (std::size_t n = 0; n < tones.size(); ++n) {
        // The speaker sounds the timer's divisor: 2000 Hz comes out as 2002.
        EXPECT_NEAR(tones[n].frequency, n % 2 == 0 ? 100.0 : 2000.0, 5.0) << n;
        EXPECT_EQ(tones[n].duration_ms, 50u) << n;
    }
    // All twelve tones are already recorded at the first read, so no sound waits for a key.
    EXPECT_EQ(watcher.sights.at(0).tonesSoFar, 12u);
}

TEST_F(PromptTest, EveryCodeNamesItsError) {
    // Codes 13 and 14 have no text of their own here and must show the one for unknown errors.
    for (int code = 0; code <= 14; ++code) {
        watcher.sights.clear();
        pushKeys({keyEnter});
        criticalErrorPrompt(code, 0, 0, 0);
        const std::string text =
            code <= 12 ? CriticalErrorTexts[code] : std::string(unknownCriticalErrorText);
        EXPECT_EQ(watcher.sights.at(0).text.substr(0, text.size() + 1), text + " ") << code;
    }
    // The loop compares the prompt with the table itself, so two entries are held to fixed words
    // to notice a table that has shifted.
    EXPECT_EQ(std::string(CriticalErrorTexts[9]), "Printer off-line:");
    EXPECT_EQ(std::string(CriticalErrorTexts[12]), "General failure:");
}

struct KeysCase {
    const char* name;
    int code;
    std::vector<KeyCode> keys;            // Enter is added at the end
    // One entry more than there are keys: the first is the choice before any key, the last the one
    // that Enter confirms.
    std::vector<std::string> highlighted; // the selected word at each read
    int answer;
};

class PromptKeys : public PromptTest, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(PromptKeys, MoveTheHighlightAndEnterConfirms) {
    const KeysCase& c = GetParam();
    for (KeyCode key : c.keys) headless::pushKeyCode(key);
    headless::pushKeyCode(keyEnter);
    EXPECT_EQ(criticalErrorPrompt(c.code, 0, 0, 0), c.answer);
    EXPECT_EQ(highlights(), c.highlighted);
    EXPECT_EQ(headless::pendingKeys(), 0u);
}

// For code 9 Stop Print stands in the middle instead of Exit to DOS, and it answers 0 just as
// Ignore error does.
const std::string tryAgain = "Try again", exitToDos = "Exit to DOS", ignoreError = "Ignore error",
                  stopPrint = "Stop Print";

INSTANTIATE_TEST_SUITE_P(
    Keys, PromptKeys,
    ::testing::Values(
        KeysCase{"LeftAtTheStartStays", 2, {keyLeft}, {tryAgain, tryAgain}, 1},
        KeysCase{"RightStopsAtTheEnd",
                 2,
                 {keyRight, keyRight, keyRight},
                 {tryAgain, exitToDos, ignoreError, ignoreError},
                 0},
        KeysCase{"RightThenLeft", 2, {keyRight, keyLeft}, {tryAgain, exitToDos, tryAgain}, 1},
        KeysCase{"LowerE", 2, {'e'}, {tryAgain, exitToDos}, 2},
        KeysCase{"UpperE", 2, {'E'}, {tryAgain, exitToDos}, 2},
        KeysCase{"SAlsoSelectsTheMiddle", 2, {'s'}, {tryAgain, exitToDos}, 2},
        KeysCase{"LettersJump",
                 2,
                 {'I', 't', 'S', 'i'},
                 {tryAgain, ignoreError, tryAgain, exitToDos, ignoreError},
                 0},
        KeysCase{"OtherKeysChangeNothing",
                 2,
                 {'I', 'x', keyEsc, keyF1, keyUp, keyDown, keyBlank, keyTab},
                 {tryAgain, ignoreError, ignoreError, ignoreError, ignoreError, ignoreError,
                  ignoreError, ignoreError, ignoreError},
                 0},
        KeysCase{"PrinterStopPrintWithE", 9, {'E'}, {tryAgain, stopPrint}, 0},
        KeysCase{"PrinterStopPrintWithS", 9, {'S'}, {tryAgain, stopPrint}, 0},
        KeysCase{"PrinterIgnore", 9, {'i'}, {tryAgain, ignoreError}, 0},
        KeysCase{"PrinterRetry", 9, {'I', 'T'}, {tryAgain, ignoreError, tryAgain}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromptTest, OnlyEnterEndsThePrompt) {
    std::vector<KeyCode> keys;
    for (int key = 1; key < 256; ++key)
        if (key != keyEnter) keys.push_back(static_cast<KeyCode>(key));
    for (KeyCode key : {keyF1, keyHome, keyEnd, keyPgUp, keyPgDn, keyIns, keyDel})
        keys.push_back(key);
    for (KeyCode key : keys) headless::pushKeyCode(key);
    headless::pushKeyCode(keyEnter);
    criticalErrorPrompt(10, 0, 0, 0);
    // 254 plain codes and 7 special keys make 261, and Enter brings the reads to 262. Some of
    // these keys move the highlight, so the answer is not looked at.
    EXPECT_EQ(watcher.sights.size(), keys.size() + 1);
    EXPECT_EQ(headless::pendingKeys(), 0u);
    EXPECT_EQ(headless::exhaustedReads(), 0);
}

TEST_F(PromptTest, RowCursorAndLastKeyArePutBack) {
    showMessage("Loading MOON.PCX");
    // One cell in another attribute makes the row uneven, so a prompt that merely filled the row
    // or centred the message again would be noticed.
    putText(1, 25, attrBright, "*");
    const std::string row = headless::rowText(25);
    std::vector<uint8_t> attributes;
    for (int column = 1; column <= 80; ++column)
        attributes.push_back(headless::attributeAt(column, 25));
    constexpr uint16_t blockCursor = 0x000D;
    biosSetCursorShape(blockCursor);
    lastKey = keyF1;

    pushKeys({'x', keyRight, keyEnter});
    criticalErrorPrompt(2, 0, 0, 0);

    EXPECT_EQ(headless::rowText(25), row);
    for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(headless::attributeAt(column, 25), attributes[column - 1]) << column;
    EXPECT_EQ(biosCursorShape(), blockCursor);
    EXPECT_EQ(lastKey, keyF1);
    for (const Sight& sight : watcher.sights) EXPECT_EQ(sight.cursorShape, hiddenCursorShape);
}

// The prompt installed for a file operation that fails.
class PromptAnswers : public PromptTest {
  protected:
    void SetUp() override {
        PromptTest::SetUp();
        installCriticalErrorPrompt();
        // The file gets a lower-case name while the tests open it in upper case, so the open also
        // depends on the dos layer matching names regardless of case.
        std::ofstream("moon.pcx") << "MOON";
    }
};

TEST_F(PromptAnswers, TryAgainRetriesTheOperation) {
    dos::injectFault(dos::Operation::open, "MOON.PCX", ENOMEDIUM);
    pushKeys({keyEnter});
    // Without a count the fault strikes once: the first open fails and brings up the prompt, Enter
    // picks Try again, and the second open reaches the file.
    FILE* file = dos::fopen("MOON.PCX", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos::fgetc(file), 'M');
    dos::fclose(file);
    ASSERT_EQ(watcher.sights.size(), 1u);
    EXPECT_EQ(watcher.sights[0].text.substr(0, 16), "Drive not ready:");
}

TEST_F(PromptAnswers, TryAgainAsksAgainWhileTheFailureLasts) {
    // Three opens fail. Enter sends the first two round again, and i with Enter gives up on the
    // third, which makes four reads. Each prompt starts on Try again.
    dos::injectFault(dos::Operation::open, "MOON.PCX", EIO, 3);
    pushKeys({keyEnter, keyEnter, 'i', keyEnter});
    EXPECT_EQ(dos::fopen("MOON.PCX", "rb"), nullptr);
    EXPECT_EQ(highlights(), (std::vector<std::string>{tryAgain, tryAgain, tryAgain, ignoreError}));
    EXPECT_EQ(watcher.sights[0].text.substr(0, 11), "Read fault:");
}

TEST_F(PromptAnswers, IgnoreErrorFailsTheOperation) {
    FILE* out = dos::fopen("temp.raw", "wb");
    ASSERT_NE(out, nullptr);
    dos::injectFault(dos::Operation::write, "TEMP.RAW", ENOSPC);
    pushKeys({'I', keyEnter});
    EXPECT_EQ(dos::fwrite("rows", 1, 4, out), 0u);
    dos::fclose(out);
    EXPECT_EQ(watcher.sights.at(0).text.substr(0, 12), "Write fault:");
    // The size is taken after the close, so bytes held in a buffer and written only then would be
    // noticed.
    EXPECT_EQ(std::filesystem::file_size("temp.raw"), 0u);
}

TEST_F(PromptAnswers, StopPrintAndIgnoreFailThePrinterWrite) {
    // On Linux every write to /dev/full fails for want of space. Marked as a printer port, the
    // file reports this as a printer error and not as a write fault.
    FILE* port = dos::fopen("/dev/full", "wb");
    ASSERT_NE(port, nullptr);
    dos::markPrinterPort(port);
    for (KeyCode choice : {KeyCode('S'), KeyCode('I')}) {
        watcher.sights.clear();
        pushKeys({keyEnter, choice, keyEnter}); // try again once, then give up
        EXPECT_EQ(dos::fwrite("page", 1, 4, port), 0u);
        // The first prompt takes one read, Enter; the write fails again, and the second prompt
        // takes two, the letter and Enter.
        ASSERT_EQ(watcher.sights.size(), 3u);
        EXPECT_EQ(watcher.sights[0].text.substr(0, 17), "Printer off-line:");
        EXPECT_EQ(watcher.sights[0].text.substr(53, 10), stopPrint);
    }
    pushKeys({keyEnter});
    EXPECT_EQ(dos::criticalError(9), 1);
    dos::fclose(port);
}

using PromptAnswersDeathTest = PromptAnswers;

// The statement runs in a child process, so the test itself outlives the exit. If the open came
// back, the line written to stderr would break the pattern, which allows no output. Google Test
// runs suites whose names end in DeathTest before the others.
TEST_F(PromptAnswersDeathTest, ExitToDosEndsTheProgram) {
    EXPECT_EXIT(
        {
            dos::injectFault(dos::Operation::open, "MOON.PCX", EIO);
            pushKeys({'E', keyEnter});
            dos::fopen("MOON.PCX", "rb");
            std::fprintf(stderr, "still running\n");
        },
        ::testing::ExitedWithCode(dos::criticalAbortStatus), "^$");
}

} // namespace
