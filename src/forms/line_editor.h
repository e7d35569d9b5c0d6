// The line editor under every input field: edits one NUL-terminated string
// in place on one screen row, from the cursor position, with cursor keys,
// Ins/Del/Backspace, horizontal scrolling at the right margin, a check of
// typed characters against an allowed set and the options in fieldFlags.
// It ends on any key it does not handle and leaves that key in lastKey.
#pragma once

#include <cstdint>

#include "forms/forms_state.h"

// Editing options in fieldFlags (formsState), one byte; 0 at start.
// Trailing blanks stay, Tab is a character, any code above 0 may be typed.
inline constexpr uint8_t rawEntry = 1;
// A character typed into the last position ends the edit as Enter.
inline constexpr uint8_t autoEnter = 2;
// An accepted character as the first key erases the old text first.
inline constexpr uint8_t clearOnFirstKey = 4;
// Accepted characters are converted to upper case.
inline constexpr uint8_t upperCase = 8;

// rightMargin (formsState): the rightmost screen column (1..80) an input
// field may occupy; 0: none.

// Edits text (a buffer of at least maxLength + 1 bytes) from the cursor
// position. allowed lists the characters that may be typed; "" stands for
// any printable character. The key that ended the edit is left in lastKey.
void lineEdit(int16_t maxLength, const char* allowed, char* text);
