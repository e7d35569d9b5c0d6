// The headless console with the colour defaults in force, the forms'
// globals at their start values, and a look at the screen as it was each
// time the code under test read a key: the message a refused key drew is on
// row 25 when the next key is read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/field_editor.h"
#include "forms/line_editor.h"
#include "support/forms_console.h"
#include "support/headless.h"
#include "support/screen_spy.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

inline constexpr uint8_t normalColour = 0x17;
inline constexpr uint8_t brightColour = 0x1F;
inline constexpr uint8_t reverseColour = 0x5F;

class FormsTest : public ScreenSpyTest {
  protected:
    void SetUp() override {
        startFormsConsole();
        // A form that still waits when the script ran out fails the test.
        spy.idleLookLimit = 10000;
        watchKeys();
    }
    void TearDown() override { stopWatching(); }

    // The message line now, without its blank fill.
    static std::string message() { return trimmed(headless::rowText(25)); }
    static int cursorCol() { return cursorColumn(); }
};
