// The key probe: shows the KeyCode of every key pressed, as the system's own
// key reader (getKey) sees it through the terminal back end. With
// MIRL_KEY_PROBE_LOG naming a file, each KeyCode is also appended there, one
// decimal number a line. Esc twice in a row ends it.
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/terminal/terminal_start.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int16_t firstHistoryRow = 7;
constexpr int16_t lastHistoryRow = 23;

void drawFrame() {
    char line[screenColumns + 1];
    clearScreen();
    fillArea(attrNormal, 1, 2, screenColumns, screenRows - 1);
    putText(1, 1, attrReverse, centreText("Mirl Depthmaker key probe", line, screenColumns));
    putText(3, 3, attrNormal, "Press keys to see their KeyCode. Esc twice in a row ends.");
}

} // namespace

int main() {
    if (!startTerminalConsole()) return 1;
    initVideo("");
    drawFrame();
    std::FILE* log = nullptr;
    if (const char* logName = std::getenv("MIRL_KEY_PROBE_LOG"); logName && *logName)
        log = std::fopen(logName, "a");

    int row = firstHistoryRow;
    int escapesInARow = 0;
    while (escapesInARow < 2) {
        const KeyCode key = getKey();
        escapesInARow = key == keyEsc ? escapesInARow + 1 : 0;
        printAt(3, 5, attrBright, "KeyCode: %6d", key);
        if (row > lastHistoryRow) {
            fillArea(attrNormal, 1, firstHistoryRow, screenColumns,
                     lastHistoryRow - firstHistoryRow + 1);
            row = firstHistoryRow;
        }
        printAt(3, static_cast<int16_t>(row++), attrNormal, "%6d", key);
        if (log) {
            std::fprintf(log, "%d\n", key);
            std::fflush(log);
        }
    }
    if (log) std::fclose(log);
    clearScreen();
    stopConsole();
    return 0;
}
