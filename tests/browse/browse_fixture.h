// The headless console with the colour defaults in force, in a scratch
// directory the test lays out, with a look at the screen each time the code
// under test took a key.
//
// Keys are queued one at a time (each hidden from one look), so the console
// takes them one by one and the spy sees the screen between two keys: the
// message a key drew is on row 25 when the next key is read.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Keys as the system sees them: codes and runs of characters.
struct Keys {
    std::vector<KeyCode> codes;
    Keys() = default;
    Keys(const char* text) {
        for (unsigned char c : std::string_view(text)) codes.push_back(static_cast<KeyCode>(c));
    }
    Keys(KeyCode code) { codes.push_back(code); }
    Keys(int code) { codes.push_back(static_cast<KeyCode>(code)); }
    Keys(std::initializer_list<Keys> parts) {
        for (const Keys& part : parts)
            codes.insert(codes.end(), part.codes.begin(), part.codes.end());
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

    std::string text(int fromColumn, int onRow, int length) const {
        std::string out;
        for (int i = 0; i < length; ++i)
            out += static_cast<char>(cells[((onRow - 1) * screenColumns + fromColumn - 1 + i) * 2]);
        return out;
    }
    std::string row(int onRow) const { return text(1, onRow, screenColumns); }
    uint8_t attribute(int atColumn, int onRow) const {
        return cells[((onRow - 1) * screenColumns + atColumn - 1) * 2 + 1];
    }
};

// Trailing and leading blanks of a text dropped.
inline std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Passes everything on to the headless back end, noting the screen each
// time it hands out a key.
struct ScreenSpy final : ConsoleBackend {
    ConsoleBackend* inner = nullptr;
    std::vector<ScreenAtKey> screens;

    bool pollKey(int timeout_ms, BiosKey& key) override {
        ScreenAtKey seen;
        std::memcpy(seen.cells.data(), textScreenMemory, screenBytes);
        const bool got = inner->pollKey(timeout_ms, key);
        if (got) screens.push_back(seen);
        return got;
    }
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
};

inline constexpr unsigned buzzFrequency = 1193280u / 11932; // the divisor of 100 Hz
inline constexpr unsigned beepFrequency = 1193280u / 596;   // the divisor of 2000 Hz

class BrowseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        oldDirectory = std::filesystem::current_path();
        char pattern[] = "/tmp/mirl-browse-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        std::filesystem::current_path(directory);
        initVideo("");
        lastKey = 0;
        fieldFlags = 0;
        rightMargin = 0;
        currentField = 0;
        headless::clearRecords();
        spy.inner = &consoleBackend();
        setConsoleBackend(&spy);
    }
    void TearDown() override {
        setConsoleBackend(spy.inner);
        std::filesystem::current_path(oldDirectory);
        std::error_code ignored;
        // Read-only directories made by a test are made writable again so
        // that the scratch directory goes.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored))
            if (entry.is_directory(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(directory, ignored);
    }

    // A file of the scratch directory (parents made as needed).
    void makeFile(const std::string& path, std::string_view content = "") {
        const std::filesystem::path full = directory / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    void makeDirectory(const std::string& path) {
        std::filesystem::create_directories(directory / path);
    }

    // The scratch directory as a DOS name with a drive: C:\TMP\MIRL-BROWSE-X.
    std::string dosDirectory() const {
        std::string name = "C:" + directory.string();
        for (char& c : name) {
            if (c == '/') c = '\\';
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return name;
    }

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
    const ScreenAtKey& atLastKey() { return atKey(spy.screens.size() - 1); }
    static std::string message(const ScreenAtKey& screen) { return trimmed(screen.row(25)); }
    static std::string messageNow() { return trimmed(headless::rowText(25)); }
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

    // A screen full of distinct cells and a visible cursor, to see that a
    // dialog puts back exactly what it covered.
    struct Backdrop {
        std::array<uint8_t, screenBytes> cells;
        uint16_t cursorShape;
        uint8_t cursorRow, cursorColumn;
    };
    static Backdrop paintBackdrop() {
        for (int i = 0; i < screenBytes; ++i)
            textScreenMemory[i] = static_cast<uint8_t>(i % 2 ? 0x10 + i % 7 : 'a' + i % 26);
        biosSetCursorShape(normalCursorShape);
        gotoXY(7, 3);
        Backdrop backdrop;
        std::memcpy(backdrop.cells.data(), textScreenMemory, screenBytes);
        backdrop.cursorShape = biosCursorShape();
        biosCursorPosition(backdrop.cursorRow, backdrop.cursorColumn);
        return backdrop;
    }
    // The first `rows` rows as in the backdrop, and the cursor.
    static void expectBackdrop(const Backdrop& backdrop, int rows = screenRows) {
        EXPECT_EQ(std::memcmp(backdrop.cells.data(), textScreenMemory,
                              static_cast<size_t>(rows) * screenColumns * 2),
                  0)
            << "the screen differs from the one before the call";
        EXPECT_EQ(biosCursorShape(), backdrop.cursorShape);
        uint8_t row = 0, column = 0;
        biosCursorPosition(row, column);
        EXPECT_EQ(row, backdrop.cursorRow);
        EXPECT_EQ(column, backdrop.cursorColumn);
    }

    std::filesystem::path oldDirectory;
    std::filesystem::path directory;
    ScreenSpy spy;
};
