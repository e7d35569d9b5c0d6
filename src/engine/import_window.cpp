// The imports' progress window, where and how the PCX import shows it.
#include "engine/import_window.h"

#include <new>

#include "platform/console.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace {

constexpr int16_t windowColumn = 28, windowRow = 10, windowWidth = 25, windowHeight = 5;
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
    if (!saved) return;
    restoreScreen(saved);
    delete saved;
}

void ImportWindow::showLine(int number) {
    printAt(textColumn, textRow, attrBright, "Processing Line: %4d", number);
    presentScreen();
}
