// The imports' progress window, where and how the PCX import shows it.
#include "engine/import_window.h"

#include <cstring>
#include <new>

#include "platform/console.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int16_t windowColumn = 28, windowRow = 10, windowWidth = 25, windowHeight = 5;
// The 21 cells hold the 17-character prefix plus a four-digit number exactly.
constexpr int16_t textColumn = 30, textRow = 12, textWidth = 21;
constexpr int16_t shadowedDoubleFrame = -2;

} // namespace

ImportWindow::ImportWindow() {
    saved = new (std::nothrow) ScreenSave;
    if (!saved) return;
    saveScreen(saved);
    openWindow(windowColumn, windowRow, windowWidth, windowHeight, shadowedDoubleFrame, "HH",
               nullptr, paperRed);
    char text[textWidth + 1];
    putText(textColumn, textRow, attrBright, centreText("Opening file...", text, textWidth));
    presentScreen();
}

ImportWindow::~ImportWindow() {
    // Without a saved screen no window was opened, so there is nothing to put back.
    if (!saved) return;
    restoreScreen(saved);
    delete saved;
}

void ImportWindow::writeLine(int number) {
    char digits[11];
    int count = 0;
    // Digits come out lowest first; the count test lets 0 still give one digit.
    for (unsigned rest = static_cast<unsigned>(number); count == 0 || rest > 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
    int length = prefixLength;
    for (int pad = count; pad < 4; ++pad) next[length++] = ' ';
    while (count > 0) next[length++] = digits[--count];
    next[length] = '\0';
    // shown starts empty, so the first call writes the whole line over the opening text. Later,
    // going from 1299 to 1300 keeps the prefix and the 1, and writes 300 from column 48.
    int first = 0;
    while (next[first] != '\0' && next[first] == shown[first]) ++first;
    if (next[first] == '\0') return;
    putText(static_cast<int16_t>(textColumn + first), textRow, attrBright, next + first);
    std::memcpy(shown, next, static_cast<std::size_t>(length) + 1);
}

void ImportWindow::showLine(int number) {
    writeLine(number);
    presentScreen();
}
