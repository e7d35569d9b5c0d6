// `mirl [OPTIONS]`: the setup screen with choices of mirl plot in force for
// every plot of the run (the synthesis, a texture, the depth inverted, a
// picture's size on paper and the page turned), told in one line in its
// window. Its five fields and everything else are as the system has them.
#pragma once

#include <string>

#include "app/plot_options.h"

// The line the window shows of the choices ("Also: symmetric, texture
// STONE.PNG, 150 mm wide"); "" when they are the system's own.
std::string recipeNoteOf(const PlotOptions& options);

// Runs the setup screen with the checked options (parseSetupScreenOptions)
// in force; its exit status. A texture that cannot be read is one line on
// standard error and status 1, before the screen opens.
int runSetupScreenWith(const PlotOptions& options);
