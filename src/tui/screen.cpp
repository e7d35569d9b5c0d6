// Video detection, the colour scheme and direct screen writes.
#include "tui/screen.h"

#include <cstring>

#include "platform/console.h"
#include "tui/windows.h"

namespace {

// Picks the text segment and attributes from the BIOS video mode, optionally overrides them from a
// scheme file, and writes characters straight into screen memory. initVideo has to run first,
// since putText depends on the segment and the colour flag it sets. Fills and messages go through
// putText. fillArea also changes currentPaper, which onPaper later combines with a foreground.
constexpr int schemeFileBytes = 14;
constexpr unsigned missingSchemePause_ms = 1000;
constexpr uint8_t activeDisplayVgaMono = 7;
constexpr uint8_t blankAttribute = 0x07;

// The scheme file's bytes, in file order.
uint8_t* const schemeFields[schemeFileBytes] = {
    &attrNormal, &attrBright,      &attrReverse,  &attrBlack,    &paperBlue,
    &paperGreen, &paperCyan,       &paperRed,     &paperMagenta, &paperBrown,
    &paperGrey,  &paperBlinkWhite, &currentPaper, &isColour,
};

void setMonochromeAttributes() {
    attrNormal = 0x07;
    attrBright = 0x0F;
    attrReverse = 0x70;
    attrBlack = paperBlue = paperGreen = paperCyan = paperRed = paperMagenta = paperBrown =
        paperGrey = paperBlinkWhite = currentPaper = 0x07;
}

// The high four bits are the background and the low four the foreground. The papers leave the
// foreground at zero so that onPaper can combine them with any text colour.
void setColourAttributes() {
    attrNormal = 0x17;
    attrBright = 0x1F;
    attrReverse = 0x5F;
    attrBlack = 0x00;
    paperBlue = 0x10;
    paperGreen = 0x20;
    paperCyan = 0x30;
    paperRed = 0x40;
    paperMagenta = 0x50;
    paperBrown = 0x60;
    paperGrey = 0x70;
    paperBlinkWhite = 0xF0;
    currentPaper = paperBlue;
}

// Waits for the start of a display retrace, as the colour adapters need.
void waitForRetrace() {
    // The first loop lets a retrace already under way run out, so the second catches the start of
    // a new one and leaves its full length for the write.
    while (inportb(statusPort) & 0x01) {
    }
    while (!(inportb(statusPort) & 0x09)) {
    }
}

} // namespace

void putText(int16_t col, int16_t row, uint8_t attr, const char* text) {
    const std::size_t n = std::strlen(text);
    if (n == 0) return;
    uint16_t offset = static_cast<uint16_t>(screenCellOffset(col, row));
    for (std::size_t i = 0; i < n; ++i, offset += 2) {
        uint8_t* cell = screenAddress(videoSegment, offset);
        if (isColour & 1) {
            // An interrupt between the wait and the write could use up the retrace. Interrupts
            // come back after each cell, so a long text does not hold them off throughout.
            disable();
            waitForRetrace();
        }
        cell[0] = static_cast<uint8_t>(text[i]);
        cell[1] = attr;
        if (isColour & 1) enable();
    }
}

void gotoXY(int16_t col, int16_t row) {
    biosSetCursorPosition(static_cast<uint8_t>(row - 1), static_cast<uint8_t>(col - 1));
}

void initVideo(const char* fileName) {
    const uint8_t mode = biosVideoMode();
    isColour = 0;
    bool settled = false;
    if (mode <= 6) isColour = 1;
    // Only modes 0 to 6 have set isColour, so the other modes here use the colour segment without
    // the retrace wait.
    if (mode <= 6 || mode == 8 || mode == 9 || mode == 10 || (mode >= 13 && mode <= 15)) {
        videoSegment = colourTextSegment;
        if (biosVideoStateSupported() && biosActiveDisplayCode() == activeDisplayVgaMono)
            setMonochromeAttributes();
        else
            setColourAttributes();
        settled = true;
    } else if (mode == 7) {
        videoSegment = monoTextSegment;
        isColour = 0;
        setMonochromeAttributes();
        settled = true;
    }
    if (!settled) {
        // A graphics or unknown mode: write to the colour screen in plain
        // white on black rather than into nowhere.
        videoSegment = colourTextSegment;
        setMonochromeAttributes();
    }

    // Monochrome text keeps its fixed attributes; a null or empty name means the defaults stand
    // and nothing is reported.
    if (videoSegment != colourTextSegment || fileName == nullptr || fileName[0] == '\0') return;
    if (FILE* file = dos::fopen(fileName, "rb")) {
        uint8_t bytes[schemeFileBytes];
        // The last of the 14 bytes replaces isColour, so a full file also decides whether putText
        // waits for the retrace.
        const std::size_t got = dos::fread(bytes, 1, schemeFileBytes, file);
        dos::fclose(file);
        // A short file sets what it holds; the rest keeps its default.
        for (std::size_t i = 0; i < got; ++i) *schemeFields[i] = bytes[i];
    } else {
        putText(1, 25, attrBright, "Could not find ");
        // "Could not find " is 15 characters long, so the name follows at column 16.
        putText(16, 25, attrBright, fileName);
        delay(missingSchemePause_ms);
    }
}

void clearScreen() {
    fillArea(blankAttribute, 1, 1, 80, 25);
    gotoXY(1, 1);
}

void fillArea(uint8_t attr, int16_t col, int16_t row, int16_t width, int16_t height) {
    char line[screenColumns + 1];
    // The width is held to 0 to 80 so that the line fits its buffer. A width of 0 draws nothing
    // but still changes currentPaper.
    const int16_t n = width < 0 ? 0 : (width > screenColumns ? screenColumns : width);
    std::memset(line, ' ', n);
    line[n] = '\0';
    for (int16_t r = row; r < row + height; ++r) putText(col, r, attr, line);
    currentPaper = attr;
}

// Calls may nest if the shapes are restored in reverse order, since an inner call gets the hidden
// shape back.
uint16_t hideCursor() {
    const uint16_t shape = biosCursorShape();
    biosSetCursorShape(hiddenCursorShape);
    return shape;
}

void restoreCursor(uint16_t shape) {
    biosSetCursorShape(shape);
}

uint8_t onPaper(uint8_t attr) {
    // With attr 0x1F and currentPaper 0x40 this gives 0x0F | 0x40 = 0x4F. Foreground bits in
    // currentPaper are mixed in too.
    return static_cast<uint8_t>((attr & 0x8F) | currentPaper);
}
