// The values of the setup screen that a plot uses, and the program-wide
// printer flag. The setup screen edits plotSettings; the plot run lowers
// maxColors to the device's colour count and sets isPrinter from the chosen
// device row; the synthesis reads both.
#pragma once

#include <cstdint>

struct PlotSettings {
    char fileName[61];    // at most 60 characters, upper case
    int16_t patternWidth; // 0 to 8000
    int16_t maxElevation; // 0 to 8000, not above patternWidth
    int16_t maxColors;    // 2 to 256
    int16_t seed;         // 0 to 32767
};

// Start values: "*.PCX", 0, 0, 2, 0.
extern PlotSettings plotSettings;

// 1 while the open device is a printer, 0 for a display.
extern uint8_t isPrinter;
