// Video detection, the colour scheme and the writes straight into text
// screen memory: the ground every other screen of the system stands on.
#pragma once

#include <cstdint>

#include "tui/tui_state.h"

// ColourScheme: videoSegment, isColour, currentPaper, attrNormal, attrBright,
// attrReverse, attrBlack and paperBlue to paperBlinkWhite, all zero until
// initVideo sets them (in tuiState).

// Writes text from (col, row) in attr; past column 80 it goes on at column 1
// of the next row, nothing is clipped.
void putText(int16_t col, int16_t row, uint8_t attr, const char* text);
void gotoXY(int16_t col, int16_t row);
// Detects the screen, sets the defaults and loads the 14-byte colour scheme
// file (reporting it on row 25 when missing).
void initVideo(const char* fileName);
void clearScreen();
// Fills the rectangle with blanks in attr and makes attr the currentPaper.
void fillArea(uint8_t attr, int16_t col, int16_t row, int16_t width, int16_t height);
// Hides the cursor; returns the shape it had.
uint16_t hideCursor();
void restoreCursor(uint16_t shape);
// The blink bit and foreground of attr on the paper in force.
uint8_t onPaper(uint8_t attr);
