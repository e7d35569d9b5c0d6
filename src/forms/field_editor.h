// Input fields described by template strings. A form is a run of editField
// calls, one per field: while currentField is 0 every call only draws its
// prompt and value; afterwards only the call whose field number equals
// currentField edits its value.
//
// FieldTemplate, by its first letter in either case:
//   "A38,"      text of width 38; characters after the comma are the only
//               ones that may be typed (none: any printable character)
//   "U60,"      as A, typed characters upper-cased
//   "SUV8,a,b"  value from a comma list: optional U, option letter (V checks
//               the list), width, list
//   "CI,T"      date, 8 wide: I stores YY/MM/DD; T shows today when empty
//   "YN,"       yes or no, stored upper-case
//   "5I,0 8000" number: a NumericPicture, a comma, optional "min max"
//   other       neither drawn nor edited
#pragma once

#include <cstdint>

#include "forms/forms_state.h"

using FieldTemplate = const char*;

// currentField (formsState): the field being edited (1-based); 0 while the
// form is drawn; above the field count when the form is over.

// Draws (currentField 0) or edits (currentField == fieldNumber) one field
// whose prompt starts at (column, row); the value is edited in place and the
// key that ended the edit is left in lastKey.
void editField(int16_t fieldNumber, int16_t column, int16_t row, const char* prompt,
               FieldTemplate fieldTemplate, char* value);

// Writes the prompt and puts the cursor just after it on the same row (a
// column beyond 80 wraps to the next row).
void showPrompt(int16_t column, int16_t row, uint8_t attr, const char* prompt);
