// The headless console after start-up has read the colour scheme: the text
// interface's state at its start values (lastKey 0), a blank screen with
// the scheme's colours kept, written without the retrace wait (only the
// cells matter to these tests).
#pragma once

#include "support/headless.h"
#include "tui/screen.h"
#include "tui/tui_state.h"

inline void startPlainConsole() {
    headless::start();
    tuiState.reset();
    initVideo("");
    headless::start(); // a blank screen, the colour scheme kept
    isColour = 0;
}
