// The setup screen: the program's start-up, its five-field form run again
// and again, the loading rules of its fields, and the way out.
#pragma once

#include <cstdint>

// Start-up, the main loop until Esc, the exit. Returns the exit status.
int runSetupScreen();

// Loads the file named in plotSettings.fileName (or the command line's
// file) as leaving the file field
// with Enter does (the plot run calls it too). 1 when it is loaded and open
// (plotFile, elevationHeader, its name in appState.lastLoadedName), else 0
// after showing its own message.
int loadPlotFile();

// Whether loadPlotFile opens `name` as an elevation file (else it converts
// the picture): a ".RAW" name; for the command line's file
// (appState.commandLineFile) a ".raw" name in either case that is no PNG.
bool opensAsElevationFile(const char* name);

// Where a shipped file is found: the name itself when it is in the current
// directory, else the installed copy, else the name (so that the messages
// name it as the user knows it).
const char* dataFileName(const char* name);
