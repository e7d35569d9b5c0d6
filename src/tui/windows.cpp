// Formatted, two-colour and centred text, framed windows, screen copies.
#include "tui/windows.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

#include "tui/screen.h"

namespace {

// Room for 129 characters and the closing null.
constexpr int printAtBufferBytes = 130;
constexpr uint8_t shadowAttribute = 0x08; // dark grey on black

// Frame characters of each kind: top left, bottom left, vertical,
// horizontal, top right, bottom right (code page 437).
struct FrameSet {
    uint8_t topLeft, bottomLeft, vertical, horizontal, topRight, bottomRight;
};
// The index is the frameKind of openWindow after its sign is dropped, so the order of the rows is
// part of the interface.
constexpr FrameSet frameSets[] = {
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0}, // 0: shaded block
    {0xDA, 0xC0, 0xB3, 0xC4, 0xBF, 0xD9}, // 1: single line
    {0xC9, 0xC8, 0xBA, 0xCD, 0xBB, 0xBC}, // 2: double line
    {'+', '+', '|', '-', '+', '+'},       // 3
    {'+', '+', '|', '=', '+', '+'},       // 4
    {'*', '*', '*', '*', '*', '*'},       // 5
};
constexpr int frameKindCount = sizeof frameSets / sizeof frameSets[0];
static_assert(frameKindCount == 6);

// The attribute a window style letter names; other letters mean normal text.
uint8_t styleAttribute(char letter) {
    switch (letter) {
    case 'H':
    case 'h':
        return attrBright;
    case 'R':
    case 'r':
        return attrReverse;
    default:
        return attrNormal;
    }
}

// Gives the cell's character byte; its attribute is the byte after it. The address is worked out
// from videoSegment at each call, so the colour scheme must be set up first.
uint8_t* cellAddress(int16_t col, int16_t row) {
    return screenAddress(videoSegment, static_cast<uint16_t>(screenCellOffset(col, row)));
}

// Returns just as bit 0 of the status port rises, with interrupts off; the caller must call
// enable(). The first loop lets an interval already under way run out, since little of it may be
// left; the second catches the start of the next one, undisturbed by interrupts.
void waitForRetraceEdge() {
    enable();
    while (inportb(statusPort) & 0x01) {
    }
    disable();
    while (!(inportb(statusPort) & 0x01)) {
    }
}

// The byte is read as well as written after the wait, because either side may be screen memory.
void moveByte(const uint8_t* from, uint8_t* to) {
    if (isColour == 1) waitForRetraceEdge();
    *to = *from;
    if (isColour == 1) enable();
}

} // namespace

void printAt(int16_t col, int16_t row, uint8_t attr, const char* format, ...) {
    char buffer[printAtBufferBytes];
    va_list args;
    va_start(args, format);
    // Longer output is cut to fit and still ends in a null.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    putText(col, row, attr, buffer);
}

void putHotText(int16_t col, int16_t row, uint8_t attr, uint8_t hotAttr, const char* text) {
    uint8_t inForce = attr;
    char one[2] = {0, 0};
    for (std::size_t i = 0; text[i] != '\0'; ++i) {
        // The test looks at the character before, so ">" itself is still drawn in hotAttr: in
        // "a<B>c" the three characters "<B>" are hot. This reset must come before the "<" test, or
        // the second "<" in "<A><B>" would lose its colour. A "<" without a ">" stays hot to the
        // end.
        if (i > 0 && text[i - 1] == '>') inForce = attr;
        if (text[i] == '<') inForce = hotAttr;
        one[0] = text[i];
        putText(static_cast<int16_t>(col + i), row, inForce, one);
    }
}

// dest needs width + 1 bytes and must not overlap text. With width 7 and 4 characters, pad is 3:
// one blank goes left, two right. A negative width gives an empty string.
char* centreText(const char* text, char* dest, int16_t width) {
    const int n = static_cast<int>(std::strlen(text));
    if (width < 0) width = 0;
    if (n > width) {
        std::memcpy(dest, text, width);
    } else {
        const int pad = width - n;
        const int left = pad / 2;
        std::memset(dest, ' ', left);
        std::memcpy(dest + left, text, n);
        std::memset(dest + left + n, ' ', pad - left);
    }
    dest[width] = '\0';
    return dest;
}

void openWindow(int16_t col, int16_t row, int16_t width, int16_t height, int16_t frameKind,
                const char* style, const char* title, uint8_t paper) {
    fillArea(paper, col + 1, row + 1, width - 2, height - 2);
    // The shadow falls to the left and below, outside the frame. For col 10, row 5, width 20,
    // height 6 it covers column 9 in rows 6 to 11, and row 11 in columns 10 to 27. Kind 0 has no
    // negative form, so it cannot have one.
    if (frameKind < 0) {
        shadeArea(shadowAttribute, col - 1, row + 1, 1, height);
        shadeArea(shadowAttribute, col, row + height, width - 2, 1);
        frameKind = static_cast<int16_t>(-frameKind);
    }
    // Kinds beyond the table draw the single line.
    const FrameSet& frame = frameSets[frameKind < frameKindCount ? frameKind : 1];

    // Missing letters, or a null style, count as "NNC"; the length tests keep the reads inside the
    // string.
    const std::size_t styleLength = style ? std::strlen(style) : 0;
    uint8_t frameAttr = styleAttribute(styleLength > 0 ? style[0] : 'N');
    const uint8_t titleAttr = styleAttribute(styleLength > 1 ? style[1] : 'N');
    const char place = styleLength > 2 ? style[2] : 'C';
    // On the colour screen the frame keeps its ink and takes the window's paper: 0x1F on paper
    // 0x40 becomes 0x4F. The title keeps its own attribute unchanged.
    if (videoSegment == colourTextSegment)
        frameAttr = static_cast<uint8_t>((frameAttr & 0x0F) | paper);

    char line[screenColumns * 2 + 1];
    // Limited so that both corners and the null still fit in line; a width below 2 leaves just the
    // corners.
    const int inner =
        width - 2 < 0 ? 0 : (width - 2 > screenColumns * 2 - 2 ? screenColumns * 2 - 2 : width - 2);
    auto drawEdge = [&](int16_t r, uint8_t left, uint8_t right) {
        line[0] = static_cast<char>(left);
        std::memset(line + 1, frame.horizontal, inner);
        line[inner + 1] = static_cast<char>(right);
        line[inner + 2] = '\0';
        putText(col, r, frameAttr, line);
    };
    drawEdge(row, frame.topLeft, frame.topRight);
    drawEdge(static_cast<int16_t>(row + height - 1), frame.bottomLeft, frame.bottomRight);
    const char side[2] = {static_cast<char>(frame.vertical), 0};
    for (int16_t r = static_cast<int16_t>(row + 1); r <= row + height - 2; ++r) {
        putText(col, r, frameAttr, side);
        putText(static_cast<int16_t>(col + width - 1), r, frameAttr, side);
    }

    if (!title) return;
    // The title without blanks and control characters at either end.
    const char* start = title;
    // Compared as unsigned, so that characters from 0x80 up are not taken for control characters.
    const char* end = title + std::strlen(title);
    while (end > start && static_cast<uint8_t>(end[-1]) < 33) --end;
    while (start < end && static_cast<uint8_t>(*start) < 33) ++start;
    if (start == end) return;
    char trimmed[screenColumns * 2 + 1];
    const int length = static_cast<int>(end - start) > screenColumns * 2 - 2
                           ? screenColumns * 2 - 2
                           : static_cast<int>(end - start);
    std::memcpy(trimmed, start, length);
    trimmed[length] = '\0';
    char shown[screenColumns * 2 + 1];
    // Two more than the length puts exactly one blank on either side of the title, setting it off
    // from the frame line.
    centreText(trimmed, shown, static_cast<int16_t>(length + 2));
    const int16_t shownLength = static_cast<int16_t>(length + 2);
    int16_t x;
    // Left and right both leave one frame character between corner and title. With width 20 and 6
    // characters shown, the title starts at col + 2, col + 12 or, centred, col + 7.
    if (place == 'L' || place == 'l')
        x = static_cast<int16_t>(col + 2);
    else if (place == 'R' || place == 'r')
        x = static_cast<int16_t>(col + width - 2 - shownLength);
    else
        x = static_cast<int16_t>(col + (width - shownLength) / 2);
    // Written last, as it replaces part of the top edge.
    putText(x, row, titleAttr, shown);
}

void shadeArea(uint8_t attr, int16_t col, int16_t row, int16_t width, int16_t height) {
    for (int16_t r = row; r < row + height; ++r)
        for (int16_t c = col; c < col + width; ++c)
            copyScreenBytes(&attr, cellAddress(c, r) + 1, 1);
}

void copyScreenBytes(const uint8_t* source, uint8_t* destination, uint16_t count) {
    if (count == 0) return;
    // std::less orders pointers into unrelated memory too, which a plain < does not promise. When
    // the source lies lower, the copy runs from the end: moving 4 bytes up by 2 from the front
    // would overwrite bytes 2 and 3 before they were read.
    if (std::less<const uint8_t*>()(source, destination)) {
        for (uint16_t i = count; i-- > 0;) moveByte(source + i, destination + i);
    } else {
        for (uint16_t i = 0; i < count; ++i) moveByte(source + i, destination + i);
    }
}

// Rows are packed without gaps, so with width 10 row 3 starts at byte 60; restoreRect must be
// given the same width.
void saveRect(int16_t col, int16_t row, int16_t width, int16_t height, uint8_t* buffer) {
    for (int16_t r = 0; r < height; ++r)
        copyScreenBytes(cellAddress(col, static_cast<int16_t>(row + r)), buffer + r * width * 2,
                        static_cast<uint16_t>(width * 2));
}

void restoreRect(int16_t col, int16_t row, int16_t width, int16_t height, const uint8_t* buffer) {
    for (int16_t r = 0; r < height; ++r)
        copyScreenBytes(buffer + r * width * 2, cellAddress(col, static_cast<int16_t>(row + r)),
                        static_cast<uint16_t>(width * 2));
}

void saveScreen(ScreenSave* buffer) {
    gettext(1, 1, screenColumns, screenRows, buffer->cells);
}

// The buffer must have been filled by saveScreen.
void restoreScreen(const ScreenSave* buffer) {
    puttext(1, 1, screenColumns, screenRows, buffer->cells);
}
