// The progress window of the picture imports: the screen saved, a small
// red window with "Opening file..." and then "Processing Line: %4d" line
// by line, the screen put back when the import ends, whichever way.
#pragma once

#include <cstdint>

struct ScreenSave;

class ImportWindow {
  public:
    // Saves the screen and opens the window; without memory for the saved
    // screen nothing is shown and ready() is false.
    ImportWindow();
    ImportWindow(const ImportWindow&) = delete;
    ImportWindow& operator=(const ImportWindow&) = delete;
    ~ImportWindow();

    bool ready() const { return saved != nullptr; }
    // "Processing Line: %4d" with the 1-based line number (at least 1), as printAt
    // writes it, into the screen's cells: only the cells from the first one
    // that changed are written again.
    void writeLine(int number);
    // writeLine, and the screen presented.
    void showLine(int number);

  private:
    static constexpr int prefixLength = 17; // "Processing Line: "
    static constexpr int textLength = prefixLength + 11;
    ScreenSave* saved = nullptr;
    char shown[textLength + 1] = "";
    char next[textLength + 1] = "Processing Line: ";
};
