// The run of `mirl plot`, in plain steps on a platform without a console:
// the platform started, the file loaded as the file field loads it (a
// picture converted in a private directory, never beside the user's files),
// the setup screen's rules applied, the device opened and the stereogram
// drawn, the result written (a display's frame as a PNG; a printer's page
// goes to its port at closegraph).
#pragma once

#include "app/plot_options.h"
#include "engine/plot_recipe.h"

// Runs the checked request; its exit status. Errors are one line each on
// standard error. A quit signal ends the run through exitProgram, with
// everything it made removed.
int runPlotCommand(const PlotRequest& request);

// What the options choose besides the setup screen's values, with the
// texture's tile (loaded, or nullptr), and those values as given (a
// texture without --colors: 256 colours).
PlotRecipe recipeOfOptions(const PlotOptions& options, const TextureTile* tile);
