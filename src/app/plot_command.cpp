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
    appState.commandLineFile = nullptr;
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

// FILE "-": standard input copied into the private directory, under a name
// that says what it holds (a PNG or a PCX picture by its first bytes, else
// an elevation file); the load then takes that file.
constexpr uint8_t pngFirstByte = 0x89;
constexpr uint8_t pcxManufacturer = 10;
Complaint copyStandardInput(std::string& copied) {
    if (const Complaint complaint = makeConversionFile()) return complaint;
    std::string bytes;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got > 0) {
            bytes.append(block, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            return std::string("cannot read standard input: ") + std::strerror(errno);
        }
        exitIfQuitRequested();
    }
    const auto first = bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]);
    const char* kind = first == pngFirstByte ? "png" : first == pcxManufacturer ? "pcx" : "raw";
    copied = conversionDirectory + "/standard-input." + kind;
    FILE* file = std::fopen(copied.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if ((file && std::fclose(file) != 0) || !written)
        return "cannot keep standard input in " + conversionDirectory;
    return std::nullopt;
}

// The system's "GRAPHICS ERROR: ..." text; for a printer port that failed,
// with why (the errno text, or how the port's command ended).
std::string graphicsErrorLine(int code, const DeviceEntry& row) {
    std::string line = std::string("GRAPHICS ERROR: ") + grapherrormsg(code);
    if (row.isPrinter && code == grIOerror && !printerPortFailure().empty())
        line += ": " + printerPortFailure();
    return line;
}

// A LaserJet prints only on its logical page: a picture wider than that
// loses its outer columns, which the user is told of.
constexpr const char* laserJetDriverName = "HPLJ2";
void tellLostColumns(const DeviceEntry& row) {
    if (!sameTextIgnoringCase(row.driverName, laserJetDriverName)) return;
    int left = 0, right = 0;
    laserJetLostColumns(left, right);
    if (left == 0 && right == 0) return;
    if (progress.shown >= 0) std::fputc('\n', stderr);
    progress.shown = -1;
    complain("the picture is wider than the LaserJet's printable area: " + std::to_string(left) +
                 " columns lost on the left, " + std::to_string(right) + " on the right",
             exitPlotted);
}

// Step 1: the platform, without a console, with the drivers known.
void startPlot() {
    startPlatformWithoutConsole(::isatty(STDERR_FILENO) ? countKeyLook : nullptr);
    registerDisplayDrivers();
    installPrinterDrivers();
}

// Step 2: the file loaded as the file field's value is (the name as the
// user wrote it, of any length), then the setting rules. False after the
// complaint.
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
    static std::string standardInputCopy;
    if (request.options.file == standardStreamName) {
        if (const Complaint complaint = copyStandardInput(standardInputCopy)) {
            status = complain(*complaint, exitPlotFailed);
            return false;
        }
    }
    const std::string& file =
        request.options.file == standardStreamName ? standardInputCopy : request.options.file;
    const std::size_t kept = std::min(file.size(), sizeof plotSettings.fileName - 1);
    file.copy(plotSettings.fileName, kept);
    plotSettings.fileName[kept] = '\0';
    appState.commandLineFile = file.c_str();
    lastKey = 0;
    if (!opensAsElevationFile(file.c_str()) && conversionDirectory.empty()) {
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
    engineState.crossEyed = request.options.crossEyed;
    if (row.isPrinter && request.options.output) setPrinterPortPath(*request.options.output);
    if (const char* paper = std::getenv("PAPERSIZE");
        row.isPrinter && paper && *paper && !paperNameKnown(paper))
        complain(std::string("PAPERSIZE '") + paper +
                     "' names no paper known here: the paper of /etc/papersize, else letter",
                 exitPlotted);

    int mode = modeWord(row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk) {
        status = complain(graphicsErrorLine(code, row), exitPlotFailed);
        return false;
    }
    progress.rows = std::min<int>(elevationHeader.length, getmaxy() + 1);
    if (!drawOnOpenDevice(row)) {
        if (row.isPrinter) cancelPrinting();
        closegraph();
        status = failWithLastError("the file could not be plotted");
        return false;
    }
    // The page goes out at closegraph, which may take a while: the progress
    // line says so.
    if (row.isPrinter && progress.shown >= 0) std::fputs(", sending the page", stderr);
    closegraph();
    if (const int code = graphresult(); code != grOk) {
        status = complain(graphicsErrorLine(code, row), exitPlotFailed);
        return false;
    }
    tellLostColumns(row);
    return true;
}

// Step 4: a display's frame written as a PNG picture.
bool writeResult(const PlotRequest& request, int& status) {
    if (request.row.isPrinter) return true;
    DisplayPicture picture = lastDisplayPicture();
    if (request.ownSize) {
        // The own-size picture starts with the bars' first row.
        const int firstRow =
            ownSizePictureExtent(elevationHeader.width, elevationHeader.length).firstRow;
        const std::size_t skipped =
            static_cast<std::size_t>(firstRow) * static_cast<std::size_t>(picture.width);
        picture.dots += skipped;
        if (picture.trueColour) picture.trueColour += skipped;
        picture.height -= firstRow;
    }
    std::string why;
    if (writePalettePng(*request.options.output, picture, &why)) return true;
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
