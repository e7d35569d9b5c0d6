// The application's state in one record: what the setup screen keeps between
// plot runs and the run uses, and the setup screen's own memory.
//
// The setup screen and the plot run read and set these under their own
// names (plotFile, lastDevice, orientation, ...), so each name stays a
// reference into appState: no user changes, and a test puts the whole
// application back to its start values with appState.reset(). The header of
// the open file is elevationHeader (engineState).
#pragma once

#include <string>

#include <cstdint>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/plot_recipe.h"

inline constexpr int16_t portrait = 1;
inline constexpr int16_t landscape = 2;

struct AppState {
    // The plot run.
    //
    // The elevation file loaded on the setup screen, positioned after its
    // header; open from a successful load until the setup screen is drawn
    // again.
    ElevationFile* plotFile = nullptr;
    // The DeviceTable index chosen last time (0 at start); -1 after the
    // device menu was left with Esc.
    int16_t lastDevice = 0;
    // portrait (the start value) or landscape; the orientation menu opens on
    // it and stores the choice back.
    int16_t orientation = portrait;
    // The printer port, shown as LPT1; nothing changes it.
    int16_t printerPort = 1;

    // The setup screen.
    //
    // The name last loaded: a picture of that name is taken from the
    // conversion file again instead of being converted anew; "" at start and after a failed
    // conversion.
    char lastLoadedName[sizeof(PlotSettings::fileName)] = "";
    // The cursor shape at start-up, put back around the form and at the exit.
    uint16_t savedCursorShape = 0;
    // The form's page, moved by the form navigation when the form is left.
    int16_t pageCounter = 0;
    // The field a plot refused by a setting rule returns the user to, its
    // message still on the message line (0: none).
    int16_t fieldAtFault = 0;
    // The file a PCX or PNG picture is converted into by loadPlotFile: the
    // setup screen's "temp.raw" in the current directory, or `mirl plot`'s
    // own private file.
    const char* conversionFileName = "temp.raw";
    // The command line's file, as the user wrote it and of any length, which
    // loadPlotFile loads instead of the file field's value (nullptr: the
    // field); a PNG named like an elevation file is then known by its
    // signature and converted.
    const char* commandLineFile = nullptr;
    // What the setup screen's plots are made with besides its five fields
    // (the algorithm, the colour source, the depth inverted or not, paper):
    // the system's classic plot of random dots unless the run was started
    // with others. Each plot's recipe is this with the fields' values
    // filled in (recipeOfSettings, app/plot_run.h).
    PlotRecipe recipeInForce{};
    // That recipe's choices in words, for the setup screen's window ("" for
    // the system's own plot).
    std::string recipeNote;

    // Back to the start values. An open plotFile is not closed: its owner
    // closes it first.
    void reset() { *this = AppState{}; }
};

extern constinit AppState appState;

inline constinit auto& plotFile = appState.plotFile;
inline constinit auto& lastDevice = appState.lastDevice;
inline constinit auto& orientation = appState.orientation;
inline constinit auto& printerPort = appState.printerPort;
