// The program's entry, for now: the title lines and the empty setup window,
// until Esc. The setup screen proper takes its place.
#include "platform/console.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

void drawTitleLines() {
    char line[screenColumns + 1];
    putText(1, 1, attrReverse, centreText("Mirl Depthmaker, Version 1.0", line, screenColumns));
    putText(1, 2, attrReverse,
            centreText("Written for Linux by the Mirl Depthmaker developers", line, screenColumns));
}

} // namespace

int main() {
    if (!startConsole()) return 1;
    initVideo("mirl.vid");
    clearScreen();
    drawTitleLines();
    const uint16_t savedCursor = hideCursor();

    drawTitleLines();
    openWindow(1, 3, 80, 22, 2, "NR", "", paperBlue);
    putText(3, 23, attrBright, "Press <F1> to view documentation (HELP)");
    showMessage("");
    restoreCursor(savedCursor);
    while (getKey() != keyEsc) {
    }

    clearScreen();
    restoreCursor(savedCursor);
    stopConsole();
    return 0;
}
