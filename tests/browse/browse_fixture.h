// The headless console with the colour defaults in force, in a scratch
// directory the test lays out, with a look at the screen each time the code
// under test took a key: the message a key drew is on row 25 when the next
// key is read.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "forms/field_editor.h"
#include "forms/line_editor.h"
#include "support/forms_console.h"
#include "support/headless.h"
#include "support/scratch_directory.h"
#include "support/screen_spy.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

class BrowseTest : public ScreenSpyTest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(directory.empty());
        startFormsConsole();
        watchKeys();
    }
    void TearDown() override { stopWatching(); }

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

    const ScreenAtKey& atLastKey() { return atKey(spy.screens.size() - 1); }
    static std::string message(const ScreenAtKey& screen) { return screen.message(); }
    static std::string messageNow() { return trimmed(headless::rowText(25)); }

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

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-browse"};
    const std::filesystem::path& directory = scratch.path();
};
