// The headless console with the colour defaults in force and the forms'
// globals at their start values, records cleared: where every test of code
// that edits fields starts.
#pragma once

#include "forms/field_editor.h"
#include "forms/line_editor.h"
#include "support/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

inline void startFormsConsole() {
    headless::start();
    initVideo("");
    lastKey = 0;
    fieldFlags = 0;
    rightMargin = 0;
    currentField = 0;
    headless::clearRecords();
}
