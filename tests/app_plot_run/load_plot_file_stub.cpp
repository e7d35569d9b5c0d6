// The test's stand-in for the setup screen's file loading: a name with a
// "*" would open the directory picker (nothing is loaded, nothing shown);
// any other name is opened as an elevation file, and remembered as loaded.
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/setup_screen.h"
#include "plot_run_fixture.h"

int loadPlotFile() {
    ++plotruntest::loadCalls;
    lastKey = 0;
    if (std::strchr(plotSettings.fileName, '*')) return 0;
    if (plotFile) dos::fclose(plotFile);
    plotFile = dos::fopen(plotSettings.fileName, "rb");
    if (!plotFile) {
        char message[120];
        std::snprintf(message, sizeof message, "ERROR:  unable to open RAW file %s",
                      plotSettings.fileName);
        errorMessage(message);
        return 0;
    }
    std::strcpy(appState.lastLoadedName, plotSettings.fileName);
    readElevationHeader(plotFile, &elevationHeader);
    lastKey = keyEnter;
    return 1;
}
