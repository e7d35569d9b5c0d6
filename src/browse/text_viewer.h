// The text file viewer: a DOS text file shown in a framed window, paged,
// scrolled sideways and searched.
//
// The viewer works on byte offsets into the open file and reads the lines it
// needs each time it draws: no copy of the file and no index of its lines is
// held, so a file of any length is shown with a few kilobytes of memory.
// Lines end at a line feed (a carriage return before it is not shown); every
// other byte is shown as its screen glyph, unchanged; a Ctrl+Z that is the
// file's very last byte is not shown.
#pragma once

#include <cstdint>
#include <cstdio>

// Shows the file until Esc in a window at (column, row), `width` wide (0:
// 80, the text then covering the side frame columns) and `height` high.
// Returns 1 after viewing (lastKey 27), 0 when the file cannot be opened or
// the memory for the area under the window cannot be had. The screen under
// the window and the cursor shape are put back.
int viewFile(const char* fileName, int16_t column, int16_t row, int16_t width, int16_t height,
             const char* style, const char* title, uint8_t paper);

// Reads up to maxLength characters of the line at the file's position into
// buffer (maxLength + 1 bytes) and terminates it. Stops at a carriage
// return, a line feed or the end of the file, none of which is stored; a
// Ctrl+Z that was the file's last byte is dropped. Returns the last
// character read (13, 10, EOF, or the last one stored).
int readLine(FILE* file, char* buffer, int16_t maxLength);

// Draws `lines` lines from `offset` on the rows from (column, row) down, each
// cut to `width` after skipping `columnOffset` characters; lines that end
// within the skipped part and rows beyond the file show blank.
void drawPage(FILE* file, int32_t offset, int16_t column, int16_t row, int16_t width, int16_t lines,
              int32_t columnOffset);

// Moves offset to the start of the next line; false (offset unchanged) when
// no line feed follows it.
bool lineForward(FILE* file, int32_t& offset);
// Moves offset to the start of the previous line, reading backwards in
// chunks of at most 81 bytes; false (offset unchanged) at offset 0.
bool lineBack(FILE* file, int32_t& offset);

// Looks for text from startOffset (a line start), reading the file in
// blocks, exactly when caseAnswer begins with an upper-case Y and ignoring
// the case of the letters a-z otherwise. On a
// hit the hit's line becomes topOffset, columnOffset brings the hit into the
// text area, the page is drawn and the hit highlighted on its top row;
// returns 1. Without one (or for an empty text): "Not found", nothing moves,
// returns 0.
int findText(FILE* file, int32_t startOffset, const char* text, const char* caseAnswer,
             int32_t& columnOffset, int16_t firstColumn, int16_t firstRow, int16_t textColumns,
             int16_t textRows, int32_t& topOffset);
