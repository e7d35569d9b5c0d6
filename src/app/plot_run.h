// The plot run: after the setup form was accepted, the user picks a device
// and resolution (and for a printer the orientation); the run opens the
// device, adapts the colour count to it, seeds the generator, lets the
// synthesis draw the stereogram, then waits for a key (display) or hands the
// page to the printer driver, and closes the device.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "engine/elevation_file.h"

// The state the setup screen keeps between runs and the run uses (plotFile,
// lastDevice, orientation, printerPort) lives in appState (app_state.h).

// Called by the setup screen's loop after the form ended with Enter. Leaves
// lastKey at 0, except after a finished printer plot (the key the plot last
// read, never Esc) and after a graphics error acknowledged with Esc.
void runPlot();

// When graphresult reports an error: "GRAPHICS ERROR: " and the library's
// text on the message line with the high beep, then waits for a key and
// returns true. False when there is no error.
bool showGraphicsError();
