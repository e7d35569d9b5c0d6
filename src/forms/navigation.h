// Form navigation: the move between the fields of a form after each pass,
// and a single field run on its own in a given colour.
#pragma once

#include <cstdint>

// Decides from lastKey which field is edited next and sets currentField;
// true while the form goes on (currentField <= fieldCount). Under
// endOnOtherKeys a key without meaning for the form ends it; in linked mode
// leaving the form forward or backward moves page by +1 or -1.
bool nextField(int16_t fieldCount, bool endOnOtherKeys, bool linked, int16_t& page);

// One field at (column, row) in attr, outside any form. Besides the field
// templates it knows the single-key choice ("A." / "U." with the allowed
// keys after a comma) and the press-a-key prompt ("P"). The value comes back
// trimmed on the right; lastKey says how the prompt ended. fieldFlags,
// currentField, currentPaper and attrNormal are as they were on return.
void promptField(int16_t column, int16_t row, uint8_t attr, const char* prompt,
                 const char* fieldTemplate, char* value);
