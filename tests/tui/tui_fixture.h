// A headless console with the colour defaults in force, in a scratch
// directory so that colour scheme files can be laid out per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "support/scratch_directory.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/tui_state.h"
#include "tui/windows.h"

class TuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        tuiState.reset();
        initVideo("");
    }
    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-tui"};
};
