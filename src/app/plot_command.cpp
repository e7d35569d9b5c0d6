// `mirl plot` runs the setup screen's own road: loadPlotFile for an
// elevation file, settingsAccepted (the fields' defaults and checks, the
// synthesis's refusals), initgraph on the device table's row with
// modeWord, drawOnOpenDevice (the colour count, the seed, the synthesis),
// closegraph; a display's frame is then written as a PNG. A picture is not
// converted into an elevation file first: the synthesis reads its rows
// straight from the picture's decoder (openPictureRows), the same samples
// the conversion would have written, and the rest of the picture is checked
// after the plot, so that a damaged picture fails the run as its
// conversion would have.
//
// What the system shows on its message line with errorMessage (every
// refusal and error of the load and the synthesis) is printed as the error.
// Progress: the plot looks for a key once before every row, and the console
// built without a terminal tells of each look when standard error is a
// terminal.
#include "app/plot_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/paper_layout.h"
#include "app/picture_reasons.h"
#include "app/plot_run.h"
#include "app/setting_rules.h"
#include "app/setup_screen.h"
#include "app/standard_input.h"
#include "devices/device_table.h"
#include "devices/printer_files.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/png_import.h"
#include "engine/row_source.h"
#include "engine/sized_stereogram.h"
#include "engine/stereogram.h"
#include "engine/texture_tile.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/start/platform_start.h"
#include "tui/keyboard.h"

namespace {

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
// exitProgram, which runs the exit handlers): the file or picture closed,
// the progress line ended. A printer port's job is abandoned by its
// driver's own end at exit (the temporary file removed, a command ended).
std::unique_ptr<RowSource> plotRows;
// The own-size picture written while it is drawn; nothing is left of it
// unless it was finished.
std::unique_ptr<PalettePngWriter> streamedPicture;

// The file the run loads: as the user wrote it, or standard input's copy.
std::string loadedFile;

void cleanUpPlot() {
    streamedPicture.reset();
    plotRows.reset();
    appState.commandLineFile = nullptr;
    removeStandardInputCopy();
    if (plotFile) {
        dos::fclose(plotFile);
        plotFile = nullptr;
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

// A picture refused at its start, or found damaged while it was plotted
// (or after, its rows below the device's checked): which, and where.
int failToOpenPicture(const std::string& name) {
    return complain(refusedPictureReason(name), exitPlotFailed);
}
int failOnDamagedPicture(const std::string& name) {
    return complain(
        damagedPictureReason(name, plotRows ? plotRows->damagedRow() : 0, elevationHeader.length),
        exitPlotFailed);
}

// The system's "GRAPHICS ERROR: ..." text; for a printer port that failed,
// with why (the errno text, or how the port's command ended), and which
// port when it was standard output.
std::string graphicsErrorLine(int code, const PlotRequest& request) {
    std::string line = std::string("GRAPHICS ERROR: ") + grapherrormsg(code);
    if (request.row.isPrinter && code == grIOerror && !printerPortFailure().empty()) {
        const bool standardOutput =
            request.options.output && *request.options.output == standardStreamName;
        line += std::string(standardOutput ? ": standard output: " : ": ") + printerPortFailure();
    }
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

// What settingsAccepted checks besides the pattern width and the maximum
// elevation.
bool fileAndColoursAccepted() {
    if (!applyMaxColorsRule()) return false;
    if (const char* refusal = plotRefusal(elevationHeader.width, elevationHeader.length, 0, 0)) {
        errorMessage(refusal);
        return false;
    }
    return true;
}

// Whether the output names the same file as `input` (a DOS name, as the
// load looks it up): writing it would destroy what the plot reads.
bool outputIsFile(const PlotRequest& request, const std::string& input) {
    if (!request.options.output) return false;
    struct stat in {
    }, out{};
    return ::stat(dos::hostPath(input.c_str()).c_str(), &in) == 0 &&
           ::stat(request.options.output->c_str(), &out) == 0 && S_ISREG(in.st_mode) &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

// A usage that cannot be right, found on the files: -o naming the map or
// the texture. Before anything is read or written.
Complaint outputRefusal(const PlotRequest& request) {
    const PlotOptions& options = request.options;
    if (options.file != standardStreamName && outputIsFile(request, options.file))
        return "-o names the file to plot, " + options.file + ": it would be overwritten";
    if (options.texture && outputIsFile(request, *options.texture))
        return "-o names the texture, " + *options.texture + ": it would be overwritten";
    return std::nullopt;
}

// Step 2: the file loaded as the file field's value is (the name as the
// user wrote it, of any length; a PNG known by its signature), then the
// setting rules. False after the complaint.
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
    loadedFile = request.options.file;
    if (request.options.file == standardStreamName) {
        if (const Complaint complaint = copyStandardInput(loadedFile)) {
            status = complain(*complaint, exitPlotFailed);
            return false;
        }
    }
    const std::size_t kept = std::min(loadedFile.size(), sizeof plotSettings.fileName - 1);
    loadedFile.copy(plotSettings.fileName, kept);
    plotSettings.fileName[kept] = '\0';
    appState.commandLineFile = loadedFile.c_str();
    lastKey = 0;
    if (const std::string why = unreadableFileReason(loadedFile); !why.empty()) {
        status = complain(why, exitPlotFailed);
        return false;
    }
    if (opensAsElevationFile(loadedFile.c_str())) {
        if (!loadPlotFile() || !plotFile) {
            status = failWithLastError("the file could not be loaded");
            return false;
        }
        plotRows = std::make_unique<FileRows>(plotFile, elevationHeader);
    } else {
        plotRows = openPictureRows(loadedFile.c_str());
        if (!plotRows) {
            status = failToOpenPicture(loadedFile);
            return false;
        }
        elevationHeader = plotRows->header;
    }
    // Settings on paper are checked in dots once the printer is open.
    const bool accepted =
        request.options.onPaperGeometry() ? fileAndColoursAccepted() : settingsAccepted();
    if (!accepted) {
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
// printer's page sent). False after the complaint; when the device fails
// at its close and `closeError` is given, false with the error there and
// no complaint.
bool plotOnDevice(const PlotRequest& request, int driver, int& status, int* closeError = nullptr) {
    const DeviceEntry& row = request.row;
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

    const bool onPaper = request.options.onPaperGeometry();
    // A texture asks for a page in true colour (PostScript's RGB image).
    if (onPaper || request.options.texture) requestPrinterPage(paperPageRequest(request.options));
    int mode = modeWord(row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk) {
        status = complain(graphicsErrorLine(code, request), exitPlotFailed);
        return false;
    }
    PaperLayout layout;
    if (onPaper && !layOutOnPaper(request.options, layout)) {
        // Refused before anything is sent: no page is left.
        cancelPrinting();
        closegraph();
        status = failWithLastError("the picture does not fit the paper");
        return false;
    }
    progress.rows = layout.sized ? layout.geometry.blockBottom - layout.geometry.blockTop + 1
                                 : std::min<int>(elevationHeader.length, getmaxy() + 1);
    progress.looked = 0;
    const auto draw = [&] {
        if (!layout.sized) return drawOnOpenDevice(row, *plotRows);
        prepareOpenDevice(row);
        return plotSizedStereogram(*plotRows, layout.geometry, layout.patternDots,
                                   layout.elevationDots);
    };
    if (!draw()) {
        if (row.isPrinter) cancelPrinting();
        closegraph();
        status = failWithLastError("the file could not be plotted");
        return false;
    }
    // A picture damaged anywhere, also below the rows the device shows, is
    // refused as its conversion refuses it: no page, no picture. (A sized
    // plot reads the whole map itself; one a printer makes while it sends
    // the page abandons the page when the map fails.)
    if (layout.sized ? sizedPlotFailed() : !plotRows->finish()) {
        if (row.isPrinter) cancelPrinting();
        closegraph();
        status = failOnDamagedPicture(loadedFile);
        return false;
    }
    // The page goes out at closegraph, which may take a while: the progress
    // line says so.
    if (row.isPrinter && progress.shown >= 0) std::fputs(", sending the page", stderr);
    closegraph();
    if (layout.sized && sizedPlotFailed()) {
        status = failOnDamagedPicture(loadedFile);
        return false;
    }
    if (const int code = graphresult(); code != grOk) {
        if (closeError)
            *closeError = code;
        else
            status = complain(graphicsErrorLine(code, request), exitPlotFailed);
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

// Steps 3 and 4 at once for the own-size picture: each row is written as
// soon as the synthesis has drawn past it, so the picture is never held
// whole. Its PNG header says its colours before the first row, so they are
// foretold: the background 0 and what the random strip and the bars draw
// (plotColourStep). Only a plot whose rows used exactly those is kept
// (then the file is the one the frame would give, byte for byte); one that
// used others (an elevation drawn as a colour, a colour that never came up)
// is abandoned, and the plot made again the frame's way.
std::array<bool, 256> foretoldColours() {
    std::array<bool, 256> colours{};
    colours[0] = true;
    const int16_t step = plotColourStep(plotSettings.maxColors, 256);
    for (int k = 0; k < plotSettings.maxColors; ++k) colours[(step * k) & 0xFF] = true;
    colours[step & 0xFF] = true;
    return colours;
}

// A file (or a name for a new one) can be abandoned; a device or a pipe
// cannot take its picture back, so it gets the frame's.
bool streamable(const std::string& path) {
    if (path == standardStreamName || path == "/dev/stdout") return false;
    struct stat status {};
    return ::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode);
}

// The own-size picture goes row by row where its colours can be foretold:
// the classic synthesis without a texture (the symmetric one and a
// texture bring colours of their own), into a file.
bool streamsItsPicture(const PlotRequest& request) {
    return request.ownSize && request.options.algorithm == PlotAlgorithm::classic &&
           !appState.textureTile && streamable(*request.options.output);
}

// The rows from the first again, for a plot made anew.
bool reopenRows() {
    plotRows.reset();
    if (plotFile) {
        if (dos::fseek(plotFile, elevationHeaderBytes, SEEK_SET) != 0) return false;
        plotRows = std::make_unique<FileRows>(plotFile, elevationHeader);
    } else {
        plotRows = openPictureRows(loadedFile.c_str());
    }
    return plotRows != nullptr;
}

// True when the run ended here (status says how), false when the plot is
// to be made again the frame's way.
bool plotStreamed(const PlotRequest& request, int& status) {
    const std::string& path = *request.options.output;
    const PictureExtent extent =
        ownSizePictureExtent(elevationHeader.width, elevationHeader.length);
    const std::array<bool, 256> foretold = foretoldColours();
    streamedPicture = std::make_unique<PalettePngWriter>();
    PalettePngWriter* writer = streamedPicture.get();
    std::string why;
    // The picture starts with the bars' first row: the rows above go unwritten.
    if (!writer->begin(path, extent.width, extent.height - extent.firstRow, pictureDisplayPalette(),
                       foretold, &why)) {
        status = complain(why, exitPlotFailed);
        return true;
    }
    // A band one row taller than the bars: the synthesis draws them first.
    provideStreamedPictureDriverFile(
        extent.width, extent.height, alignmentBarRows(extent.width) + 1,
        [writer, above = extent.firstRow](const uint8_t* dots) mutable {
            if (above > 0) {
                --above;
                return true;
            }
            return writer->writeRow(dots);
        });
    int closeError = grOk;
    const bool drawn =
        plotOnDevice(request, installuserdriver(ownSizeDriverName, nullptr), status, &closeError);
    if (!drawn && closeError == grOk) return true; // said why
    exitIfQuitRequested();                         // the writer stopped for it
    const bool kept = drawn && writer->usedColours() == foretold;
    if (kept || !writer->good()) {
        if (!writer->finish(&why)) status = complain(why, exitPlotFailed);
        streamedPicture.reset();
        return true;
    }
    streamedPicture.reset();
    if (reopenRows()) return false;
    status = failToOpenPicture(loadedFile);
    return true;
}

} // namespace

int runPlotCommand(const PlotRequest& request) {
    if (const Complaint refusal = outputRefusal(request))
        return complain(*refusal + " (mirl plot --help)", exitUsage);
    startPlot();
    PlotCleanup cleanup;
    int status = exitPlotted;
    if (!loadPlot(request, status)) return status;
    if (streamsItsPicture(request) && plotStreamed(request, status)) return status;
    if (plotOnDevice(request, driverFor(request), status)) writeResult(request, status);
    return status;
}
