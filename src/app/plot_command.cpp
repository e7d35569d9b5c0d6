// `mirl plot` runs the setup screen's own road: loadPlotFile (and with it
// the picture imports), settingsAccepted (the fields' defaults and checks,
// the synthesis's refusals), initgraph on the device table's row with
// modeWord, drawOnOpenDevice (the colour count, the seed, plotStereogram),
// closegraph; a display's frame is then written as a PNG.
//
// What the system shows on its message line with errorMessage (every
// refusal and error of the load and the synthesis) is printed as the error.
// Progress: the plot looks for a key once before every row, and the console
// built without a terminal tells of each look when standard error is a
// terminal.
#include "app/plot_command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/plot_run.h"
#include "app/setup_screen.h"
#include "devices/device_table.h"
#include "devices/printer_files.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "engine/texture_tile.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/start/platform_start.h"
#include "tui/keyboard.h"

namespace {

// A picture is converted into a file of this name in a private directory
// of its own (mode 0700) under $TMPDIR or /tmp, never into the current
// directory's "temp.raw": that is the setup screen's, and the current
// directory of a script may be read-only.
constexpr const char* conversionDirectoryPattern = "mirl-plot-XXXXXX";
constexpr const char* conversionLeafName = "temp.raw";

// The tile of --texture, for the whole run.
TextureTile textureTile;
constexpr int16_t largestColourCount = 256;

int complain(const std::string& line, int status) {
    std::fprintf(stderr, "mirl: %s\n", line.c_str());
    return status;
}

// A failed load or plot has told why with errorMessage.
int failWithLastError(const char* otherwise) {
    const char* said = lastErrorText();
    return complain(said[0] != '\0' ? said : otherwise, exitPlotFailed);
}

// The plot's progress on standard error, while it is a terminal: the
// console tells of every look for a key, and the plot looks once before
// each row.
struct PlotProgress {
    int rows = 0;   // rows the plot will draw; 0 until the device is open
    int looked = 0; // looks for a key since then
    int shown = -1; // the percentage on standard error
};
PlotProgress progress;

void countKeyLook() {
    if (progress.rows <= 0 || progress.looked >= progress.rows) return;
    ++progress.looked;
    const int percent = progress.looked * 100 / progress.rows;
    if (percent == progress.shown) return;
    progress.shown = percent;
    std::fprintf(stderr, "\rmirl: plotting %3d%%", percent);
}

// Whatever way the command ends, by its return or by a quit signal (through
// exitProgram, which runs the exit handlers): the file closed, the private
// directory of the converted picture removed with whatever is in it, the
// progress line ended. A printer port's job is abandoned by its driver's
// own end at exit (the temporary file removed, a command ended).
std::string conversionDirectory; // "" while there is none
std::string conversionFile;

void cleanUpPlot() {
    if (plotFile) {
        dos::fclose(plotFile);
        plotFile = nullptr;
    }
    if (!conversionDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(conversionDirectory, ignored);
        conversionDirectory.clear();
    }
    if (progress.shown >= 0) std::fputc('\n', stderr);
    progress = {};
}

struct PlotCleanup {
    PlotCleanup() {
        static const bool registered = std::atexit(cleanUpPlot) == 0;
        (void)registered;
    }
    ~PlotCleanup() { cleanUpPlot(); }
};

// The private directory a picture is converted in, and the load pointed at
// the file there; a quit signal comes through at the next look, so the
// directory is known to cleanUpPlot before anything can end the run.
Complaint makeConversionFile() {
    const char* variable = std::getenv("TMPDIR");
    const std::string parent = variable && variable[0] != '\0' ? variable : "/tmp";
    std::string pattern = parent + "/" + conversionDirectoryPattern;
    if (!::mkdtemp(pattern.data()))
        return "cannot make a temporary directory in " + parent + ": " + std::strerror(errno);
    conversionDirectory = pattern;
    conversionFile = conversionDirectory + "/" + conversionLeafName;
    appState.conversionFileName = conversionFile.c_str();
    return std::nullopt;
}

// Step 1: the platform, without a console, with the drivers known.
void startPlot() {
    startPlatformWithoutConsole(::isatty(STDERR_FILENO) ? countKeyLook : nullptr);
    registerDisplayDrivers();
    installPrinterDrivers();
}

// Step 2: the file field's value as its editor leaves it (upper case), and
// its load, then the setting rules. False after the complaint.
bool loadPlot(const PlotRequest& request, int& status) {
    plotSettings = request.options.settings;
    if (request.options.texture) {
        std::string why;
        if (!loadTextureTile(*request.options.texture, textureTile, &why)) {
            status = complain(why, exitPlotFailed);
            return false;
        }
        appState.textureTile = &textureTile;
        if (!request.options.coloursGiven) plotSettings.maxColors = largestColourCount;
    }
    std::size_t k = 0;
    for (char c : request.options.file)
        plotSettings.fileName[k++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    plotSettings.fileName[k] = '\0';
    lastKey = 0;
    if (!isRawFileName(plotSettings.fileName)) {
        if (const Complaint complaint = makeConversionFile()) {
            status = complain(*complaint, exitPlotFailed);
            return false;
        }
    }
    if (!loadPlotFile() || !plotFile) {
        status = failWithLastError("the file could not be loaded");
        return false;
    }
    if (!settingsAccepted()) {
        status = failWithLastError("the settings were refused");
        return false;
    }
    return true;
}

// The driver number the request's device is opened with.
int driverFor(const PlotRequest& request) {
    if (!request.ownSize) return getDriverSlot(static_cast<int16_t>(request.entry));
    const PictureExtent extent =
        ownSizePictureExtent(elevationHeader.width, elevationHeader.length);
    providePictureDriverFile(extent.width, extent.height, appState.textureTile != nullptr);
    return installuserdriver(ownSizeDriverName, nullptr);
}

// Step 3: the device opened and the stereogram drawn, the device closed (a
// printer's page sent). False after the complaint.
bool plotOnDevice(const PlotRequest& request, int& status) {
    const DeviceEntry& row = request.row;
    int driver = driverFor(request);
    isPrinter = static_cast<uint8_t>(row.isPrinter);
    plotAlgorithm = request.options.algorithm;
    orientation = request.options.landscape ? landscape : portrait;
    if (row.isPrinter && request.options.output) setPrinterPortPath(*request.options.output);

    int mode = modeWord(row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk) {
        status = complain(std::string("GRAPHICS ERROR: ") + grapherrormsg(code), exitPlotFailed);
        return false;
    }
    progress.rows = std::min<int>(elevationHeader.length, getmaxy() + 1);
    if (!drawOnOpenDevice(row)) {
        if (row.isPrinter) cancelPrinting();
        closegraph();
        status = failWithLastError("the file could not be plotted");
        return false;
    }
    closegraph();
    if (const int code = graphresult(); code != grOk) {
        status = complain(std::string("GRAPHICS ERROR: ") + grapherrormsg(code), exitPlotFailed);
        return false;
    }
    return true;
}

// Step 4: a display's frame written as a PNG picture.
bool writeResult(const PlotRequest& request, int& status) {
    if (request.row.isPrinter) return true;
    std::string why;
    if (writePalettePng(*request.options.output, lastDisplayPicture(), &why)) return true;
    exitIfQuitRequested(); // the writer stopped for it
    status = complain(why, exitPlotFailed);
    return false;
}

} // namespace

int runPlotCommand(const PlotRequest& request) {
    startPlot();
    PlotCleanup cleanup;
    int status = exitPlotted;
    if (loadPlot(request, status) && plotOnDevice(request, status)) writeResult(request, status);
    return status;
}
