// The setup screen started with choices in force; see setup_command.h.
#include "app/setup_command.h"

#include "app/app_state.h"
#include "app/plot_command.h"
#include "app/setup_screen.h"
#include "engine/texture_tile.h"
#include "platform/console.h"
#include "platform/start/platform_start.h"

namespace {

// Carries checked plot options into the shared state the setup screen runs on: the recipe and its
// one-line note go into appState and a page turn into orientation, all before the platform starts
// and the form loop runs.
constexpr const char* noteStart = "Also: ";

// The tile of --texture, for the whole run.
TextureTile textureTile;

} // namespace

std::string recipeNoteOf(const PlotOptions& options) {
    std::string note;
    const auto add = [&note](const std::string& choice) {
        // The note is still empty only at the first choice, so symmetric and landscape give "Also:
        // symmetric, landscape"; with no choice it stays "" and the setup screen skips its row.
        note += (note.empty() ? noteStart : ", ") + choice;
    };
    if (options.algorithm == PlotAlgorithm::symmetric) add("symmetric");
    if (options.crossEyed) add("cross-eyed");
    if (options.texture) add("texture " + *options.texture);
    if (options.size) add(lengthText(options.size->micrometres, options.size->unit) + " wide");
    if (options.eyeSeparation)
        add("eyes " + lengthText(options.eyeSeparation->micrometres, options.eyeSeparation->unit) +
            " apart");
    if (options.dotsPerInch) add(std::to_string(*options.dotsPerInch) + " dpi");
    if (options.landscape) add("landscape");
    return note;
}

int runSetupScreenWith(const PlotOptions& options) {
    if (options.texture) {
        std::string why;
        if (!loadTextureTile(*options.texture, textureTile, &why))
            return complain(why, exitPlotFailed);
    }
    // Must follow the load above, which fills the tile; without a texture the recipe gets null,
    // not the unfilled tile.
    appState.recipeInForce = recipeOfOptions(options, options.texture ? &textureTile : nullptr);
    appState.recipeNote = recipeNoteOf(options);
    if (options.landscape) orientation = landscape;
    if (!startInteractivePlatform()) return exitPlotFailed;
    const int status = runSetupScreen();
    // Reached only after a successful start; a failed one has already returned exitPlotFailed.
    stopConsole();
    return status;
}
