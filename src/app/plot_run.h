// The plot run: after the setup form was accepted, the user picks a device
// and resolution (and for a printer the orientation); the run opens the
// device, adapts the colour count to it, seeds the generator, lets the
// synthesis draw the stereogram, then waits for a key (display) or hands the
// page to the printer driver, and closes the device.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "app/paper_layout.h"
#include "engine/elevation_file.h"
#include "engine/plot_recipe.h"
#include "engine/row_source.h"

struct DeviceEntry; // devices/device_table.h

// The state the setup screen keeps between runs and the run uses (plotFile,
// lastDevice, orientation, printerPort) lives in appState (app_state.h).

// Called by the setup screen's loop after the form ended with Enter. Leaves
// lastKey at 0, except after a finished printer plot (the key the plot last
// read, never Esc) and after a graphics error acknowledged with Esc.
void runPlot();

// The steps of a plot the command line (app/command_line.h) shares with
// the run:
//
// What would refuse the plot, found before any device opens, so that no
// window or page opens for it: the exit rules of the depth and colour
// fields (a plot started without leaving them gets the defaults they give),
// then what the synthesis cannot draw. False after the refusal's message.
bool settingsAccepted();
// The mode word initgraph gets for the row: its mode; a printer also gets
// the printer flag, and the landscape flag when the page is turned.
int modeWord(const DeviceEntry& row);
// The recipe `choices` with the setup screen's values filled in: the five
// fields' pattern width, maximum elevation, colours and seed (plotSettings)
// and the open file's maxValue (elevationHeader).
PlotRecipe recipeOfSettings(PlotRecipe choices);
// On the device just opened for the row: the printer's exchange file
// deleted, maxColors lowered to the device's colour count, and the
// generator seeded with plotSettings.seed; the plot's recipe, `choices`
// with the settings filled in (recipeOfSettings), for a plot drawn now.
PlotRecipe prepareOpenDevice(const DeviceEntry& row, const PlotRecipe& choices);
// prepareOpenDevice, then the stereogram drawn: of plotFile's rows with
// appState.recipeInForce, or of the rows of `source` with `choices`.
// plotStereogramRows's result.
int16_t drawOnOpenDevice(const DeviceEntry& row);
int16_t drawOnOpenDevice(const DeviceEntry& row, RowSource& source, const PlotRecipe& choices);
// The same laid out on paper: the sized stereogram at the layout's size
// and settings in dots where it is sized (layOutOnPaper), else as above.
int16_t drawOnOpenDevice(const DeviceEntry& row, RowSource& source, const PlotRecipe& choices,
                         const PaperLayout& layout);

// When graphresult reports an error: "GRAPHICS ERROR: " and the library's
// text on the message line with the high beep, then waits for a key and
// returns true. False when there is no error.
bool showGraphicsError();
