// The headless console after start-up has read the colour scheme: a blank
// screen with the scheme's colours kept, written without the retrace wait
// (only the cells matter to these tests).
#pragma once

#include "support/headless.h"
#include "tui/screen.h"

inline void startPlainConsole() {
    headless::start();
    initVideo("");
    headless::start(); // a blank screen, the colour scheme kept
    isColour = 0;
}
