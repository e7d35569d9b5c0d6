// The engine's state in one record: the values of the setup screen that a
// plot uses, the program-wide printer flag, the header of the file open for
// plotting, the random-number generator and the one row buffer.
//
// The setup screen edits plotSettings; the plot run lowers maxColors to the
// device's colour count and sets isPrinter from the chosen device row; the
// synthesis reads both. All of them read and set these under their own
// names, so each name stays a reference into engineState: no user changes,
// the compiler reaches the field directly (the synthesis loop pays nothing),
// and a test puts the whole engine back to its start values with
// engineState.reset().
#pragma once

#include <cstdint>

#include "engine/elevation_file.h"

struct PlotSettings {
    char fileName[61];    // at most 60 characters, upper case
    int16_t patternWidth; // 0 to 8000
    int16_t maxElevation; // 0 to 8000, not above patternWidth
    int16_t maxColors;    // 2 to 256
    int16_t seed;         // 0 to 32767
};

// The row buffer's size: 16,000 signed 16-bit cells. A row needs width +
// patternWidth/2 cells; wider rows are cut to what fits (the cut part is
// never visible).
inline constexpr int rowBufferCells = 16000;

struct EngineState {
    PlotSettings plotSettings = {"*.PCX", 0, 0, 2, 0};
    // 1 while the open device is a printer, 0 for a display.
    uint8_t isPrinter = 0;
    // The header of the elevation file that is open for plotting. The setup
    // screen reads it in when it loads a file and shows it; the synthesis
    // takes maxValue from it.
    ElevationHeader elevationHeader = {0, 0, 0, 0};
    // The generator's 32-bit state (seedGenerator, nextRandom).
    uint32_t randomState = 0;
    // The one row buffer of the whole run: zero at start, never cleared.
    int16_t RowBuffer[rowBufferCells] = {};

    // Back to the start values (the row buffer zero again).
    void reset() { *this = EngineState{}; }
};

extern constinit EngineState engineState;

inline constinit auto& plotSettings = engineState.plotSettings;
inline constinit auto& isPrinter = engineState.isPrinter;
inline constinit auto& elevationHeader = engineState.elevationHeader;
inline constinit auto& RowBuffer = engineState.RowBuffer;
