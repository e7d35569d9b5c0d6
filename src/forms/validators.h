// The number and date editors: the line editor in a loop that repeats the
// edit until the entry passes its checks or is empty, and leaves the value
// normalised (numbers with their decimals filled up, optionally zero-filled;
// dates as MM/DD/YY), shown in attrBright.
#pragma once

#include <cstdint>

// Reads a NumericPicture (letters in either case: 5I, I, 5Z, 5I.DD, DDD,
// DDD.D, F8 ...) and returns its width; the digit count, the fixed D
// positions of the integer part and the decimals come back in the outputs.
int16_t parseNumericPicture(const char* picture, int16_t& digitCount, int16_t& fixedPositions,
                            int16_t& decimals);

// Edits a number at the cursor position until it is empty or accepted: in
// the range minimum..maximum (both narrowed to float), of sound syntax and
// fitting the picture. value holds at least width + decimals + 2 bytes. The
// result is shown right-justified in the picture's width in attrBright.
void editNumber(char* value, const char* picture, float minimum, float maximum);

// Edits a date (buffer of at least 9 bytes) at the cursor position until it
// is empty or valid; leaves it empty or as MM/DD/YY.
void editDate(char* date);
// True when date (a buffer of at least 9 bytes) is M/D/Y or M-D-Y with a
// real day; blanks are removed from it, and a valid date is rewritten in
// place as MM/DD/YY.
bool validateDate(char* date);
// MM/DD/YY to YY/MM/DD and back; an input without text gives "".
char* toInternalDate(const char* displayDate, char* out);
char* toDisplayDate(const char* internalDate, char* out);
// The system date as MM/DD/YY.
char* todayDate(char* out);
