// The text file viewer: a DOS text file shown in a framed window, paged,
// scrolled sideways and searched.
//
// The viewer works on byte offsets into the open file and reads the lines it
// needs each time it draws: no copy of the file and no index of its lines is
// held, so a file of any length is shown with a few kilobytes of memory.
// Lines end at a line feed (a carriage return before it is not shown); every
// other byte is shown as its screen glyph, unchanged; a Ctrl+Z that is the
// file's very last byte is not shown. A line longer than longestLineBytes
// (no text has one) is shown as lines of that many bytes, so that what one
// key costs is bounded whatever the file holds. Only regular files are
// shown: a pipe or a device is refused with "Unable to view <name>: not a
// file.".
#pragma once

#include <cstdint>
#include <cstdio>

// The most bytes one line is read for moving and drawing; moving back looks
// no further for the previous line feed.
inline constexpr int32_t longestLineBytes = 65536;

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
// within the skipped part and rows beyond the file show blank. Each line is
// read up to longestLineBytes.
void drawPage(FILE* file, int32_t offset, int16_t column, int16_t row, int16_t width, int16_t lines,
              int32_t columnOffset);

// Moves offset to the start of the next line: past the next line feed, or
// longestLineBytes on when none comes within them. False (offset unchanged)
// when the file ends first.
bool lineForward(FILE* file, int32_t& offset);
// Moves offset to the start of the previous line, reading backwards in
// chunks of at most 81 bytes: past the line feed before it, or
// longestLineBytes back when none is within them. False (offset unchanged)
// at offset 0.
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
