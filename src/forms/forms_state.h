// The forms' state in one record: the options and the right margin of the
// line editor and the field a form is at.
//
// The callers of the forms set these under their own names (fieldFlags,
// rightMargin, currentField), so each name stays a reference into
// formsState: no user changes, the compiler reaches the field directly, and
// a test puts the whole module back to its start values with
// formsState.reset().
#pragma once

#include <cstdint>

struct FormsState {
    // Editing options of the line editor, one byte of the flags in
    // line_editor.h.
    uint8_t fieldFlags = 0;
    // The rightmost screen column (1..80) an input field may occupy; 0: none.
    int16_t rightMargin = 0;
    // The field being edited (1-based); 0 while the form is drawn; above the
    // field count when the form is over.
    int16_t currentField = 0;

    // Back to the start values.
    void reset() { *this = FormsState{}; }
};

extern constinit FormsState formsState;

inline constinit auto& fieldFlags = formsState.fieldFlags;
inline constinit auto& rightMargin = formsState.rightMargin;
inline constinit auto& currentField = formsState.currentField;
