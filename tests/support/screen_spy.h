// Looking at the headless console from a test: keys to script, back ends
// that pass everything on to the headless one and note what the user saw
// each time a key was taken, and the speaker's tones.
//
// Keys are queued one at a time (each hidden from one look), so the console
// takes them one by one and the spy sees the screen between two keys: the
// message a key drew is on row 25 when the next key is read.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/backend.h"
#include "support/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

// Keys as the system sees them: codes and runs of characters.
struct Keys {
    std::vector<KeyCode> codes;
    Keys() = default;
    Keys(const char* text) { add(text); }
    Keys(KeyCode code) { codes.push_back(code); }
    Keys(int code) { codes.push_back(static_cast<KeyCode>(code)); }
    Keys(std::initializer_list<Keys> parts) {
        for (const Keys& part : parts)
            codes.insert(codes.end(), part.codes.begin(), part.codes.end());
    }
    void add(std::string_view text) {
        for (unsigned char c : text) codes.push_back(static_cast<KeyCode>(c));
    }
    static Keys repeat(KeyCode code, int times) {
        Keys keys;
        keys.codes.assign(static_cast<size_t>(times), code);
        return keys;
    }
};

// Trailing and leading blanks of a text dropped.
inline std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The screen at the moment a key was taken from the back end.
struct ScreenAtKey {
    std::array<uint8_t, screenBytes> cells;
    int column; // 1-based cursor place
    int row;

    std::string text(int fromColumn, int onRow, int length) const {
        std::string out;
        for (int i = 0; i < length; ++i)
            out += static_cast<char>(cells[((onRow - 1) * screenColumns + fromColumn - 1 + i) * 2]);
        return out;
    }
    std::string rowText(int onRow) const { return text(1, onRow, screenColumns); }
    uint8_t attribute(int atColumn, int onRow) const {
        return cells[((onRow - 1) * screenColumns + atColumn - 1) * 2 + 1];
    }
    // The message line without its blank fill.
    std::string message() const { return trimmed(rowText(25)); }
};

// Passes everything on to the back end that was in force; spies override
// what they look at.
struct PassThroughBackend : ConsoleBackend {
    ConsoleBackend* inner = nullptr;

    void drawCell(int column, int row, uint8_t character, uint8_t attribute) override {
        inner->drawCell(column, row, character, attribute);
    }
    void placeCursor(int column, int row, uint16_t shape) override {
        inner->placeCursor(column, row, shape);
    }
    void flush() override { inner->flush(); }
    bool needsFullRedraw() override { return inner->needsFullRedraw(); }
    bool pollKey(int timeout_ms, BiosKey& key) override { return inner->pollKey(timeout_ms, key); }
    void toneOn(unsigned frequency) override { inner->toneOn(frequency); }
    void toneOff() override { inner->toneOff(); }
    void sleep(unsigned milliseconds) override { inner->sleep(milliseconds); }
    uint8_t videoMode() override { return inner->videoMode(); }
    bool videoStateSupported() override { return inner->videoStateSupported(); }
    uint8_t activeDisplayCode() override { return inner->activeDisplayCode(); }
    void shutdown() override { inner->shutdown(); }
};

// Notes the screen and the cursor each time the back end hands out a key.
struct ScreenSpy final : PassThroughBackend {
    std::vector<ScreenAtKey> screens;
    // With a limit set, a code that still waits after the script ran out
    // (this many empty looks in a row) fails the test and is answered Esc;
    // when even that goes on, the process gives up. 0: no limit, the
    // headless console's own ends the wait.
    int idleLookLimit = 0;
    static constexpr int madeUpKeyLimit = 100;
    int idleLooks = 0;
    int madeUpKeys = 0;

    void reset() {
        screens.clear();
        idleLooks = 0;
        madeUpKeys = 0;
    }
    bool pollKey(int timeout_ms, BiosKey& key) override {
        ScreenAtKey seen;
        std::memcpy(seen.cells.data(), textScreenMemory, screenBytes);
        uint8_t row = 0, column = 0;
        biosCursorPosition(row, column);
        seen.column = column + 1;
        seen.row = row + 1;
        bool got = inner->pollKey(timeout_ms, key);
        if (!got && idleLookLimit > 0 && headless::pendingKeys() == 0 &&
            ++idleLooks > idleLookLimit) {
            if (++madeUpKeys == 1) ADD_FAILURE() << "the key script ran out";
            if (madeUpKeys > madeUpKeyLimit) std::abort();
            key = biosKey(0x01, 27);
            got = true;
        }
        if (got) {
            idleLooks = 0;
            screens.push_back(seen);
        }
        return got;
    }
};

// Notes the cursor's shape each time the back end hands out a key.
struct CursorShapeSpy final : PassThroughBackend {
    std::vector<uint16_t> shapes;

    bool pollKey(int timeout_ms, BiosKey& key) override {
        const bool got = inner->pollKey(timeout_ms, key);
        if (got) shapes.push_back(biosCursorShape());
        return got;
    }
};

// The 2000 Hz beep and the 100 Hz buzz as the speaker plays them: the
// timer's clock divided by the whole divisor of each.
inline constexpr unsigned beepFrequency = 1193280u / 596;
inline constexpr unsigned buzzFrequency = 1193280u / 11932;

// A test that scripts keys and looks at the screen the code under test
// showed at each of them. The fixture calls watchKeys at the end of its
// SetUp (the console ready) and stopWatching in its TearDown.
class ScreenSpyTest : public ::testing::Test {
  protected:
    void watchKeys() {
        spy.reset();
        spy.inner = &consoleBackend();
        setConsoleBackend(&spy);
    }
    void stopWatching() { setConsoleBackend(spy.inner); }

    // Queues keys so that the console takes them one at a time.
    static void press(const Keys& keys) {
        for (KeyCode code : keys.codes) headless::pushKeyCode(code, 1);
    }
    // The screen when the n-th key (0-based) of the test was read.
    const ScreenAtKey& atKey(size_t n) {
        EXPECT_LT(n, spy.screens.size());
        static ScreenAtKey none{};
        return n < spy.screens.size() ? spy.screens[n] : none;
    }
    static std::vector<unsigned> toneFrequencies() {
        std::vector<unsigned> out;
        for (const headless::Tone& tone : headless::tones()) out.push_back(tone.frequency);
        return out;
    }
    // Every key of the script was used and none was made up.
    static void expectScriptUsed() {
        EXPECT_EQ(headless::pendingKeys(), 0u);
        EXPECT_EQ(headless::exhaustedReads(), 0);
    }

    ScreenSpy spy;
};
