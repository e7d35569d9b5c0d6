// The text file viewer.
//
// Everything works on 32-bit byte offsets into the open file: the top line
// of the page, the first line of the last page, the start of a search. A
// page is read again from the file each time it is drawn, one character at a
// time through the buffered stream, and moving back a line reads chunks of
// at most 81 bytes backwards, so the only memory taken is the area saved
// under the window (and, during a search, the 320 bytes under its box and
// the 64 KB block on the stack the search, text_search.h, reads the file
// in).
//
// Line ends: a line feed ends a line, for moving and for drawing alike, so
// files with bare line feeds show line by line; a carriage return before
// the line feed is not shown. A carriage return without a line feed ends
// what is shown of its line, as in a DOS text file. No line is read beyond
// longestLineBytes: a longer one is taken as lines of that length, so a key
// costs a bounded amount of reading whatever the file holds.
#include "browse/text_viewer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "browse/text_search.h"
#include "forms/line_editor.h"
#include "forms/navigation.h"
#include "forms/strings.h"
#include "platform/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int carriageReturn = 13;
constexpr int lineFeed = 10;
constexpr char endOfFileMark = 26; // Ctrl+Z

// Moving back reads chunks of this many bytes at most.
constexpr int32_t backChunkBytes = 81;
constexpr int32_t maxOffset = std::numeric_limits<int32_t>::max();

// A width of 0 stands for the whole screen width.
constexpr int16_t fullWidth = 80;
// The key bar needs more room than narrow windows have.
constexpr int16_t keyBarMinWidth = 73;
// 76 characters; each \xC4 is the single horizontal line of the frame.
constexpr const char* keyBarText = "<UP>\xC4\xC4<DOWN>\xC4\xC4<PGUP>\xC4\xC4<PGDN>\xC4\xC4"
                                   "<RIGHT>\xC4\xC4<LEFT>\xC4\xC4<^PGUP>\xC4\xC4<^PGDN>\xC4\xC4"
                                   "<ESC>\xC4\xC4<^S>";

// The search box and its two prompts.
constexpr int16_t searchBoxColumn = 15, searchBoxRow = 15, searchBoxWidth = 40, searchBoxHeight = 4;
constexpr int16_t searchPromptColumn = 16, searchTextRow = 16, caseRow = 17;
constexpr int searchTextLength = 38;

std::string formatted(const char* format, const char* text) {
    const int length = std::snprintf(nullptr, 0, format, text);
    std::string out(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, text);
    out.resize(out.size() - 1);
    return out;
}

bool seekTo(FILE* file, int32_t offset) {
    return dos::fseek(file, offset, SEEK_SET) == 0;
}

// Whether nothing follows the file's position; the position stays.
bool atEndOfFile(FILE* file) {
    const long here = dos::ftell(file);
    const int next = dos::fgetc(file);
    dos::fseek(file, here, SEEK_SET);
    return next == EOF;
}

// The file's size as an offset (files beyond 2 GB are shown up to there).
int32_t fileSize(FILE* file) {
    if (dos::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = dos::ftell(file);
    if (size < 0) return 0;
    return static_cast<int32_t>(std::min<long>(size, maxOffset));
}

// The viewer's state for one call.
struct Viewer {
    FILE* file = nullptr;
    uint8_t paper = 0;
    uint16_t cursorShape = 0;
    int32_t topOffset = 0;
    int32_t lastPageOffset = 0;
    int32_t fileEnd = 0;
    int32_t columnOffset = 0;
    int16_t textColumn = 0;
    int16_t textRow = 0;
    int16_t textColumns = 0;
    int16_t textRows = 0;
    char searchText[searchTextLength + 3] = "";
    char caseSensitive[8] = "N";

    void draw() const {
        drawPage(file, topOffset, textColumn, textRow, textColumns, textRows, columnOffset);
    }
    void scrollRight(int32_t by) {
        columnOffset = static_cast<int32_t>(
            std::min<int64_t>(int64_t{columnOffset} + by, maxOffset - fullWidth));
    }
    void scrollLeft(int32_t by) { columnOffset = std::max<int32_t>(columnOffset - by, 0); }
    // One line down, unless the last page is at the top or no line follows.
    // Below the last page (where a search can put the top) the view goes on
    // line by line to the file's last line, never to an empty page past it,
    // so that the next hit of a search can be reached with Down.
    bool nextLine() {
        if (topOffset == lastPageOffset) return false;
        int32_t next = topOffset;
        if (!lineForward(file, next) || next >= fileEnd) return false;
        topOffset = next;
        return true;
    }
    void endOfLongestLine();
    bool searchDialog();
    // One key of the loop; true when it drew the page itself.
    bool act();
};

// Moves the view right until the longest line of the page ends at the right
// edge; never to the left.
void Viewer::endOfLongestLine() {
    if (!seekTo(file, topOffset)) return;
    for (int16_t line = 0; line < textRows; ++line) {
        int32_t shown = 0;    // characters before the line's end
        bool counting = true; // until a carriage return
        int last = 0;
        int c = 0;
        for (int32_t read = 0; read < longestLineBytes; ++read) {
            if ((c = dos::fgetc(file)) == EOF || c == lineFeed) break;
            if (c == carriageReturn) counting = false;
            if (counting) ++shown;
            last = c;
        }
        if (c == EOF && counting && last == endOfFileMark && shown > 0) --shown;
        if (int64_t{columnOffset} + textColumns < shown) columnOffset = shown - textColumns;
        if (c == EOF) break;
    }
}

// The search box: the text and the case question, then the search. True
// when the search ran (and drew the page); false after Esc on the case
// question, with lastKey made Enter so that the viewer stays open.
bool Viewer::searchDialog() {
    std::array<uint8_t, searchBoxWidth * searchBoxHeight * 2> underBox;
    saveRect(searchBoxColumn, searchBoxRow, searchBoxWidth, searchBoxHeight, underBox.data());
    openWindow(searchBoxColumn, searchBoxRow, searchBoxWidth, searchBoxHeight, 2, "NR",
               "Search For", paper);

    const uint8_t keptFlags = fieldFlags;
    const int16_t keptColumn = cursorColumn();
    const int16_t keptRow = cursorRow();
    restoreCursor(cursorShape);
    fieldFlags |= rawEntry;
    promptField(searchPromptColumn, searchTextRow, attrNormal, "", "A38,", searchText);
    promptField(searchPromptColumn, caseRow, attrNormal, "Case Sensensitive (Y/N) : ", "YN,",
                caseSensitive);
    hideCursor();
    fieldFlags = keptFlags;
    gotoXY(keptColumn, keptRow);
    restoreRect(searchBoxColumn, searchBoxRow, searchBoxWidth, searchBoxHeight, underBox.data());

    if (lastKey == keyEsc) {
        lastKey = keyEnter;
        return false;
    }
    findText(file, topOffset, searchText, caseSensitive, columnOffset, textColumn, textRow,
             textColumns, textRows, topOffset);
    return true;
}

bool Viewer::act() {
    const int16_t pageMoves = static_cast<int16_t>(textRows - 1);
    switch (lastKey) {
    case keyUp:
        if (!lineBack(file, topOffset)) warnMessage("Beginning of file");
        break;
    case keyDown:
        if (!nextLine()) warnMessage("End of file.");
        break;
    case keyPgUp: {
        int16_t moves = 0;
        while (moves < pageMoves && lineBack(file, topOffset)) ++moves;
        if (moves < pageMoves) warnMessage("Beginning of file");
        break;
    }
    case keyPgDn: {
        int16_t moves = 0;
        while (moves < pageMoves && nextLine()) ++moves;
        if (moves < pageMoves) warnMessage("End of file.");
        break;
    }
    case keyCtrlPgUp:
        topOffset = 0;
        break;
    case keyCtrlPgDn:
        topOffset = lastPageOffset;
        break;
    case keyRight:
        scrollRight(1);
        break;
    case keyLeft:
        scrollLeft(1);
        break;
    case keyTab:
        scrollRight(textColumns / 5);
        break;
    case keyShiftTab:
        scrollLeft(textColumns / 5);
        break;
    case keyHome:
        columnOffset = 0;
        break;
    case keyEnd:
        endOfLongestLine();
        break;
    case keyCtrlS:
        return searchDialog();
    default:
        break;
    }
    return false;
}

} // namespace

int readLine(FILE* file, char* buffer, int16_t maxLength) {
    int16_t stored = 0;
    int last = 0;
    while (stored < maxLength) {
        last = dos::fgetc(file);
        if (last == EOF || last == carriageReturn || last == lineFeed) break;
        buffer[stored++] = static_cast<char>(last);
    }
    // A Ctrl+Z that is the file's last byte is not part of the text, also
    // when it is the last character the line had room for.
    if (stored > 0 && buffer[stored - 1] == endOfFileMark &&
        (last == EOF || (stored == maxLength && atEndOfFile(file))))
        --stored;
    buffer[stored] = '\0';
    return last;
}

void drawPage(FILE* file, int32_t offset, int16_t column, int16_t row, int16_t width, int16_t lines,
              int32_t columnOffset) {
    const uint8_t attr = onPaper(attrNormal);
    const int16_t shownWidth = std::clamp<int16_t>(width, 0, screenColumns);
    char line[screenColumns + 1];
    int64_t lineStart = offset;
    bool ended = !seekTo(file, offset); // a failed seek reads as the end
    for (int16_t n = 0; n < lines; ++n) {
        line[0] = '\0';
        if (!ended) {
            const int64_t lineLimit = lineStart + longestLineBytes;
            int last = 0;
            int32_t skipped = 0;
            const int32_t toSkip = std::min(columnOffset, longestLineBytes);
            while (skipped < toSkip) {
                last = dos::fgetc(file);
                if (last == EOF || last == carriageReturn || last == lineFeed) break;
                ++skipped;
            }
            if (skipped == columnOffset) {
                const auto room = static_cast<int16_t>(
                    std::min<int64_t>(shownWidth, longestLineBytes - int64_t{skipped}));
                last = readLine(file, line, room);
            }
            // On to just past the line feed, or to the longest line's end.
            int64_t position = dos::ftell(file);
            while (last != EOF && last != lineFeed && position < lineLimit) {
                last = dos::fgetc(file);
                ++position;
            }
            ended = last == EOF;
            lineStart = position;
        }
        padRight(line, shownWidth);
        putText(column, static_cast<int16_t>(row + n), attr, line);
    }
}

bool lineForward(FILE* file, int32_t& offset) {
    if (!seekTo(file, offset)) return false;
    int64_t position = offset;
    int c;
    while ((c = dos::fgetc(file)) != EOF) {
        ++position;
        if (position > maxOffset) return false;
        if (c == lineFeed || position - offset == longestLineBytes) {
            // A longest line goes on to the next only when the file does.
            if (c != lineFeed && atEndOfFile(file)) return false;
            offset = static_cast<int32_t>(position);
            return true;
        }
    }
    return false;
}

bool lineBack(FILE* file, int32_t& offset) {
    if (offset <= 0) return false;
    // Offset 1 starts a line only after a bare line feed at the top (and a
    // one-byte file's end lies in its only line): the previous line is 0.
    if (offset == 1) {
        offset = 0;
        return true;
    }
    std::array<uint8_t, backChunkBytes> chunk;
    int32_t chunkStart = offset;
    // No further back than the longest line.
    const int32_t lowest = offset > longestLineBytes ? offset - longestLineBytes : 0;
    // The first chunk's last byte is the line feed that ends the previous
    // line, and the byte before it its carriage return: start before them.
    int32_t skipAtEnd = 2;
    for (;;) {
        const int32_t length = std::min(chunkStart - lowest, backChunkBytes);
        chunkStart -= length;
        std::size_t got = 0;
        if (seekTo(file, chunkStart)) got = dos::fread(chunk.data(), 1, length, file);
        for (int32_t i = length - skipAtEnd; i >= 0; --i) {
            if (static_cast<std::size_t>(i) < got && chunk[i] == lineFeed) {
                offset = chunkStart + i + 1;
                return true;
            }
        }
        if (chunkStart == lowest) {
            offset = lowest;
            return true;
        }
        skipAtEnd = 1;
    }
}

int findText(FILE* file, int32_t startOffset, const char* text, const char* caseAnswer,
             int32_t& columnOffset, int16_t firstColumn, int16_t firstRow, int16_t textColumns,
             int16_t textRows, int32_t& topOffset) {
    const std::size_t length = std::strlen(text);
    const bool exact = caseAnswer && caseAnswer[0] == 'Y';
    std::optional<TextHit> hit;
    if (seekTo(file, startOffset))
        hit = findInStream(std::string_view(text, length), exact, startOffset, maxOffset,
                           [file](uint8_t* into, std::size_t most) {
                               // A search of a huge file looks at no key: a
                               // quit signal ends the program here, at the
                               // next block.
                               exitIfQuitRequested();
                               return dos::fread(into, 1, most, file);
                           });
    if (!hit) {
        warnMessage("Not found");
        return 0;
    }
    const int64_t hitOffset = hit->offset;
    const int64_t lineStart = hit->lineStart;

    // The hit's columns in its line: [hitEnd - length, hitEnd).
    const int64_t hitEnd = hitOffset + int64_t(length) - lineStart;
    const int64_t hitStart = hitEnd - int64_t(length);
    int64_t offset = columnOffset;
    if (offset + textColumns < hitEnd) offset = hitEnd - textColumns;
    // A hit left of the view (after scrolling right) comes back into it.
    if (hitStart < offset) offset = hitStart;
    columnOffset = static_cast<int32_t>(offset);
    topOffset = static_cast<int32_t>(lineStart);
    drawPage(file, topOffset, firstColumn, firstRow, textColumns, textRows, columnOffset);
    const int64_t shaded = std::min<int64_t>(int64_t(length), offset + textColumns - hitStart);
    if (shaded > 0 && textRows > 0)
        shadeArea(attrReverse, static_cast<int16_t>(firstColumn + hitStart - offset), firstRow,
                  static_cast<int16_t>(shaded), 1);
    return 1;
}

int viewFile(const char* fileName, int16_t column, int16_t row, int16_t width, int16_t height,
             const char* style, const char* title, uint8_t paper) {
    errno = 0;
    FILE* file = fileName ? dos::fopen(fileName, "rb") : nullptr;
    if (!file) {
        const char* format = errno == dos::notAFileError ? "Unable to view %s: not a file."
                                                         : "Unable to open file %s.";
        warnMessage(formatted(format, fileName ? fileName : "").c_str());
        return 0;
    }
    Viewer viewer;
    viewer.file = file;
    viewer.paper = paper;
    viewer.cursorShape = hideCursor();

    const int16_t windowWidth = width == 0 ? fullWidth : width;
    const int areaBytes = windowWidth * height * 2;
    std::unique_ptr<uint8_t[]> underWindow;
    if (windowWidth >= 3 && height >= 2)
        underWindow.reset(new (std::nothrow) uint8_t[static_cast<std::size_t>(areaBytes)]);
    if (!underWindow) {
        warnMessage("Not enough memory to view file");
        dos::fclose(file);
        restoreCursor(viewer.cursorShape);
        return 0;
    }
    saveRect(column, row, windowWidth, height, underWindow.get());
    openWindow(column, row, windowWidth, height, 1, style, title, paper);
    if (width == 0 || width >= keyBarMinWidth)
        putHotText(static_cast<int16_t>(column + 2), static_cast<int16_t>(row + height - 1),
                   onPaper(attrNormal), onPaper(attrBright), keyBarText);

    viewer.textRows = static_cast<int16_t>(height - 2);
    viewer.fileEnd = fileSize(file);
    viewer.lastPageOffset = viewer.fileEnd;
    for (int16_t n = 0; n < viewer.textRows; ++n)
        if (!lineBack(file, viewer.lastPageOffset)) break;
    if (width == 0) {
        viewer.textColumn = column;
        viewer.textColumns = fullWidth;
    } else {
        viewer.textColumn = static_cast<int16_t>(column + 1);
        viewer.textColumns = static_cast<int16_t>(width - 2);
    }
    viewer.textRow = static_cast<int16_t>(row + 1);

    bool drawnBySearch = false;
    do {
        if (!drawnBySearch) viewer.draw();
        getKey();
        showMessage("");
        drawnBySearch = viewer.act();
    } while (lastKey != keyEsc);

    restoreCursor(viewer.cursorShape);
    restoreRect(column, row, windowWidth, height, underWindow.get());
    dos::fclose(file);
    return 1;
}
