// Formatted and two-colour text, centred text, framed windows with titles
// and shadows, and copies of the screen or a rectangle of it.
#pragma once

#include <cstdint>

#include "platform/console.h"

// The whole screen as (character, attribute) pairs.
struct ScreenSave {
    uint8_t cells[screenBytes];
};

// Formats (at most 129 characters) and writes with putText.
void printAt(int16_t col, int16_t row, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Writes text with every part from "<" to ">" in hotAttr.
void putHotText(int16_t col, int16_t row, uint8_t attr, uint8_t hotAttr, const char* text);
// Builds in dest exactly width characters with text centred (an odd blank
// goes right; longer text is cut); returns dest.
char* centreText(const char* text, char* dest, int16_t width);
// A framed window over columns col..col+width-1 and rows row..row+height-1;
// a negative frameKind adds the shadow. style: frame letter, title letter,
// title place (L, R, else centred).
void openWindow(int16_t col, int16_t row, int16_t width, int16_t height, int16_t frameKind,
                const char* style, const char* title, uint8_t paper);
// Sets the attribute of every cell of the rectangle, leaving the characters.
void shadeArea(uint8_t attr, int16_t col, int16_t row, int16_t width, int16_t height);
// Copies count bytes; either side may lie in screen memory; overlaps safe.
void copyScreenBytes(const uint8_t* source, uint8_t* destination, uint16_t count);
// A rectangle into a buffer of width x height x 2 bytes, or back.
void saveRect(int16_t col, int16_t row, int16_t width, int16_t height, uint8_t* buffer);
void restoreRect(int16_t col, int16_t row, int16_t width, int16_t height, const uint8_t* buffer);
void saveScreen(ScreenSave* buffer);
void restoreScreen(const ScreenSave* buffer);
