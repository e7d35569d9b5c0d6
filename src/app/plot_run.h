// The plot run: after the setup form was accepted, the user picks a device
// and resolution (and for a printer the orientation); the run opens the
// device, adapts the colour count to it, seeds the generator, lets the
// synthesis draw the stereogram, then waits for a key (display) or hands the
// page to the printer driver, and closes the device.
#pragma once

#include <cstdint>

#include "engine/elevation_file.h"

// State the setup screen keeps between runs and the run uses. The header of
// the open file is elevationHeader (engine/elevation_file.h).
//
// The elevation file loaded on the setup screen, positioned after its
// header; open from a successful load until the setup screen is drawn again.
extern ElevationFile* plotFile;
// The DeviceTable index chosen last time (0 at start); -1 after the device
// menu was left with Esc.
extern int16_t lastDevice;
// 1 portrait (the start value), 2 landscape; the orientation menu opens on
// it and stores the choice back.
extern int16_t orientation;
// The printer port, shown as LPT1; nothing changes it.
extern int16_t printerPort;

inline constexpr int16_t portrait = 1;
inline constexpr int16_t landscape = 2;

// Called by the setup screen's loop after the form ended with Enter. Leaves
// lastKey at 0, except after a finished printer plot (the key the plot last
// read, never Esc) and after a graphics error acknowledged with Esc.
void runPlot();

// When graphresult reports an error: "GRAPHICS ERROR: " and the library's
// text on the message line with the high beep, then waits for a key and
// returns true. False when there is no error.
bool showGraphicsError();
