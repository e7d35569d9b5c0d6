// The headless console with the text interface's and the forms' state at
// their start values and the colour defaults in force, records cleared:
// where every test of code that edits fields starts.
#pragma once

#include "forms/field_editor.h"
#include "forms/forms_state.h"
#include "forms/line_editor.h"
#include "support/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/tui_state.h"

inline void startFormsConsole() {
    headless::start();
    tuiState.reset();
    formsState.reset();
    initVideo("");
    headless::clearRecords();
}
