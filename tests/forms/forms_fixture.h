// The headless console with the colour defaults in force, the forms'
// globals at their start values, and a look at the screen as it was each
// time the code under test read a key.
//
// Keys are queued one at a time (each hidden from one look), so the console
// takes them one by one and the spy sees the screen between two keys: the
// message a refused key drew is on row 25 when the next key is read.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "forms/field_editor.h"
#include "forms/line_editor.h"
#include "platform/console/backend.h"
#include "platform/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

// One key as the system sees it, or a run of characters.
struct Keys {
    std::vector<KeyCode> codes;
    Keys() = default;
    Keys(const char* text) { add(text); }
    Keys(KeyCode code) { codes.push_back(code); }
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
    uint8_t attribute(int atColumn, int onRow) const {
        return cells[((onRow - 1) * screenColumns + atColumn - 1) * 2 + 1];
    }
    std::string message() const;
};

// Trailing and leading blanks of a screen row dropped.
inline std::string trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

inline std::string ScreenAtKey::message() const {
    return trimmed(text(1, 25, 80));
}

// Passes everything on to the headless back end, noting the screen each
// time it hands out a key.
struct ScreenSpy final : ConsoleBackend {
    ConsoleBackend* inner = nullptr;
    std::vector<ScreenAtKey> screens;

    bool pollKey(int timeout_ms, BiosKey& key) override {
        ScreenAtKey seen;
        std::memcpy(seen.cells.data(), textScreenMemory, screenBytes);
        uint8_t row = 0, column = 0;
        biosCursorPosition(row, column);
        seen.column = column + 1;
        seen.row = row + 1;
        bool got = inner->pollKey(timeout_ms, key);
        if (!got && headless::pendingKeys() == 0 && ++idleLooks > idleLookLimit) {
            // The script ran out and the code under test still waits: fail
            // the test and answer Esc, or give up when even that goes on.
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
    static constexpr int idleLookLimit = 10000;
    static constexpr int madeUpKeyLimit = 100;
    int idleLooks = 0;
    int madeUpKeys = 0;
    void drawCell(int column, int row, uint8_t character, uint8_t attribute) override {
        inner->drawCell(column, row, character, attribute);
    }
    void placeCursor(int column, int row, uint16_t shape) override {
        inner->placeCursor(column, row, shape);
    }
    void flush() override { inner->flush(); }
    void toneOn(unsigned frequency) override { inner->toneOn(frequency); }
    void toneOff() override { inner->toneOff(); }
    void sleep(unsigned milliseconds) override { inner->sleep(milliseconds); }
    uint8_t videoMode() override { return inner->videoMode(); }
    bool videoStateSupported() override { return inner->videoStateSupported(); }
    uint8_t activeDisplayCode() override { return inner->activeDisplayCode(); }
};

// The 2000 Hz beep and the 100 Hz buzz as the speaker plays them: the
// timer's clock divided by the whole divisor of each.
inline constexpr unsigned beepFrequency = 1193280u / 596;
inline constexpr unsigned buzzFrequency = 1193280u / 11932;
inline constexpr uint8_t normalColour = 0x17;
inline constexpr uint8_t brightColour = 0x1F;
inline constexpr uint8_t reverseColour = 0x5F;

class FormsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        initVideo("");
        lastKey = 0;
        fieldFlags = 0;
        rightMargin = 0;
        currentField = 0;
        headless::clearRecords();
        spy.screens.clear();
        spy.idleLooks = 0;
        spy.madeUpKeys = 0;
        spy.inner = &consoleBackend();
        setConsoleBackend(&spy);
    }
    void TearDown() override { setConsoleBackend(spy.inner); }

    // Queues keys so that the console takes them one at a time.
    void press(const Keys& keys) {
        for (KeyCode code : keys.codes) headless::pushKeyCode(code, 1);
    }
    // The screen when the n-th key (0-based) of the test was read.
    const ScreenAtKey& atKey(size_t n) {
        EXPECT_LT(n, spy.screens.size());
        static ScreenAtKey none{};
        return n < spy.screens.size() ? spy.screens[n] : none;
    }
    // The message line now, without its blank fill.
    static std::string message() { return trimmed(headless::rowText(25)); }
    static std::vector<unsigned> toneFrequencies() {
        std::vector<unsigned> out;
        for (const headless::Tone& tone : headless::tones()) out.push_back(tone.frequency);
        return out;
    }
    static int cursorCol() { return cursorColumn(); }
    // Every key of the script was used and none was made up.
    static void expectScriptUsed() {
        EXPECT_EQ(headless::pendingKeys(), 0u);
        EXPECT_EQ(headless::exhaustedReads(), 0);
    }

    ScreenSpy spy;
};
