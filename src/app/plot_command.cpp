// `mirl plot` runs the setup screen's own road: loadPlotFile for an
// elevation file, settingsAccepted (the fields' defaults and checks, the
// synthesis's refusals), initgraph on the device table's row with
// modeWord, drawOnOpenDevice (the colour count, the seed, the synthesis),
// closegraph; a display's frame is then written as a PNG. A picture is not
// converted into an elevation file first: the synthesis reads its rows
// straight from the picture's decoder (openPictureRows), the same samples
// the conversion would have written, and the rest of the picture is checked
// after the plot, so that a damaged picture fails the run as its
// conversion would have. A model (.obj, .stl, .gltf, .glb) is rendered
// row by row as the plot asks (openDepthRows), as `mirl depth` would
// render it.
//
// What the system shows on its message line with errorMessage (every
// refusal and error of the load and the synthesis) is printed as the error.
// Progress: the plot looks for a key once before every row, and the console
// built without a terminal tells of each look when standard error is a
// terminal.
#include "app/plot_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/depth_command.h"
#include "app/paper_layout.h"
#include "app/picture_reasons.h"
#include "app/plot_run.h"
#include "app/setting_rules.h"
#include "app/setup_screen.h"
#include "app/standard_input.h"
#include "depth/depth_rows.h"
#include "devices/device_table.h"
#include "devices/printer_files.h"
#include "engine/colour_source.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/png_import.h"
#include "engine/row_source.h"
#include "engine/sized_stereogram.h"
#include "engine/stereogram.h"
#include "engine/texture_tile.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/png_picture.h"
#include "platform/printer_pages.h"
#include "platform/start/platform_start.h"
#include "tui/keyboard.h"

namespace {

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
    removeRunFolder();
    setPrinterExchangeFolder("");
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

// A printer prints only the part of the sheet it can reach (a LaserJet its
// logical page): a picture wider than that loses its outer columns, which
// the user is told of.
constexpr const char* laserJetDriverName = "HPLJ2";
void tellLostColumns(const DeviceEntry& row) {
    int left = 0, right = 0;
    printerLostColumns(left, right);
    if (left == 0 && right == 0) return;
    if (progress.shown >= 0) std::fputc('\n', stderr);
    progress.shown = -1;
    const std::string printer =
        sameTextIgnoringCase(row.driverName, laserJetDriverName) ? "LaserJet" : row.deviceName;
    complain("the picture is wider than the " + printer +
                 "'s printable area: " + std::to_string(left) + " columns lost on the left, " +
                 std::to_string(right) + " on the right",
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

// The file an output path names through its symbolic links, so that the
// picture or page replaces the link's target, as a shell's redirection
// writes through it (a new file or a rename would replace the link).
constexpr int mostLinksFollowed = 40; // as the kernel's own limit
std::string throughLinks(const std::string& path) {
    namespace fs = std::filesystem;
    // A device or standard output is written in place already, through
    // whatever links name it (/dev/stdout's lead into /proc).
    const auto device = [](const std::string& name) {
        return name == standardStreamName || name.starts_with("/dev/") ||
               name.starts_with("/proc/");
    };
    if (device(path)) return path;
    fs::path at = path;
    std::error_code error;
    for (int k = 0; k < mostLinksFollowed && fs::is_symlink(fs::symlink_status(at, error)); ++k) {
        const fs::path target = fs::read_symlink(at, error);
        if (error || device(target.string())) break;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at.string();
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

// A model is rendered as `mirl depth` renders it by default; at a size on
// paper, as many dots across as the paper's (the sized plot resamples the
// map to the printer's own dots).
constexpr int modelDotsPerInch = 300;
DepthView modelView(const PlotOptions& options) {
    DepthView view = options.view;
    if (options.size)
        view.width = static_cast<int>(std::clamp<long>(
            std::lround(static_cast<double>(options.size->micrometres) / micrometresPerInchOnPaper *
                        options.dotsPerInch.value_or(modelDotsPerInch)),
            1, largestDepthSide));
    return view;
}

// The model, or --text's letters.
DepthInput depthInput(const PlotOptions& options) {
    if (!options.text) return {options.file, std::nullopt};
    TextRequest text;
    text.text = wordsWithNewLines(*options.text);
    if (options.font) text.font = *options.font;
    return {"", text};
}

// Step 2: the texture's tile and the file loaded as the file field's value
// is (the name as the user wrote it, of any length; a PNG known by its
// signature), then the setting rules; the recipe of the options. False
// after the complaint.
bool loadPlot(const PlotRequest& request, TextureTile& tile, PlotRecipe& recipe, int& status) {
    if (request.options.texture) {
        std::string why;
        if (!loadTextureTile(*request.options.texture, tile, &why)) {
            // A signal that ended the read (a named pipe's open waits for
            // its writer) ends the run as the signal does.
            exitIfQuitRequested();
            status = complain(why, exitPlotFailed);
            return false;
        }
    }
    recipe = recipeOfOptions(request.options, request.options.texture ? &tile : nullptr);
    plotSettings = request.options.settings;
    plotSettings.maxColors = recipe.maxColors;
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
    if (request.options.text || isModelName(loadedFile)) {
        std::string why;
        plotRows = openDepthRows(depthInput(request.options), modelView(request.options), why);
        if (!plotRows) {
            status = complain(why, exitPlotFailed);
            return false;
        }
        elevationHeader = plotRows->header;
    } else if (const std::string why = unreadableFileReason(loadedFile); !why.empty()) {
        status = complain(why, exitPlotFailed);
        return false;
    } else if (opensAsElevationFile(loadedFile.c_str())) {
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

// Step 3: the device opened and the stereogram drawn, the device closed (a
// printer's page sent). False after the complaint; when the device fails
// at its close and `closeError` is given, false with the error there and
// no complaint.
bool plotOnDevice(const PlotRequest& request, const PlotRecipe& recipe, int driver, int& status,
                  int* closeError = nullptr) {
    const DeviceEntry& row = request.row;
    isPrinter = static_cast<uint8_t>(row.isPrinter);
    orientation = recipe.landscape ? landscape : portrait;
    if (row.isPrinter && request.options.output) setPrinterPortPath(*request.options.output);
    if (row.isPrinter) {
        if (const Complaint complaint = makeRunFolder()) {
            status = complain(*complaint, exitPlotFailed);
            return false;
        }
        setPrinterExchangeFolder(runFolder());
    }
    if (const char* paper = std::getenv("PAPERSIZE");
        row.isPrinter && paper && *paper && !paperNameKnown(paper))
        complain(std::string("PAPERSIZE '") + paper +
                     "' names no paper known here: the paper of /etc/papersize, else letter",
                 exitPlotted);

    const bool onPaper = recipe.paper.has_value();
    // A texture asks for a page in true colour (PostScript's RGB image).
    // Every printer's page is clipped to its printable part, as the
    // LaserJet's always is, and the columns lost are told.
    if (row.isPrinter) {
        PrinterPageRequest page =
            onPaper || recipe.texture ? paperPageRequest(recipe) : PrinterPageRequest{};
        page.clipToPrintable = true;
        requestPrinterPage(page);
    }
    int mode = modeWord(row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk) {
        status = complain(graphicsErrorLine(code, request), exitPlotFailed);
        return false;
    }
    PaperLayout layout;
    if (onPaper && !layOutOnPaper(recipe, layout)) {
        // Refused before anything is sent: no page is left.
        cancelPrinting();
        closegraph();
        status = failWithLastError("the picture does not fit the paper");
        return false;
    }
    progress.rows = layout.sized ? layout.geometry.blockBottom - layout.geometry.blockTop + 1
                                 : std::min<int>(elevationHeader.length, getmaxy() + 1);
    progress.looked = 0;
    if (!drawOnOpenDevice(row, *plotRows, recipe, layout)) {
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
    // Abandoned while it went out (its cancel file): nothing was printed.
    if (row.isPrinter && printerPageAbandoned(row.driverName)) {
        status = complain("the page was abandoned: nothing was printed", exitPlotFailed);
        return false;
    }
    tellLostColumns(row);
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

// The own-size picture's PNG format, fixed from the recipe before its first
// row: with a texture an RGB picture (the picture display takes the tile's
// true colours); else a palette of every colour its rows can hold: the
// background 0, the random dots and the bars (colourStep times 0 up to
// maxColors - 1). The classic synthesis keeps a cell's elevation as its
// colour where its shift reaches the cell itself, which only a maximum
// elevation of at least the pattern width allows: every index then.
struct OwnSizeFormat {
    bool trueColour = false;
    std::array<bool, 256> colours{};
};
OwnSizeFormat ownSizeFormat(const PlotRecipe& recipe) {
    OwnSizeFormat format;
    format.trueColour = recipe.texture != nullptr;
    if (recipe.algorithm == PlotAlgorithm::classic && recipe.maxElevation >= recipe.patternWidth) {
        format.colours.fill(true);
        return format;
    }
    format.colours[0] = true;
    const int16_t step = plotColourStep(recipe.maxColors, 256);
    for (int k = 0; k < recipe.maxColors; ++k) format.colours[(step * k) & 0xFF] = true;
    format.colours[step & 0xFF] = true;
    return format;
}

// Steps 3 and 4 at once for the own-size picture: each row is written as
// soon as the synthesis has drawn past it, so the picture is never held
// whole, in the format fixed before the first row.
int plotOwnSize(const PlotRequest& request, const PlotRecipe& recipe) {
    const PictureExtent extent =
        ownSizePictureExtent(elevationHeader.width, elevationHeader.length);
    // The fields' rules have run: the recipe as it will be drawn.
    const OwnSizeFormat format = ownSizeFormat(recipeOfSettings(recipe));
    streamedPicture = std::make_unique<PalettePngWriter>();
    PalettePngWriter* writer = streamedPicture.get();
    std::string why;
    // The picture starts with the bars' first row: the rows above go unwritten.
    if (!writer->begin(*request.options.output, extent.width, extent.height - extent.firstRow,
                       pictureDisplayPalette(), format.colours, format.trueColour, &why))
        return complain(why, exitPlotFailed);
    // A band one row taller than the bars: the synthesis draws them first.
    provideStreamedPictureDriverFile(
        extent.width, extent.height, alignmentBarRows(extent.width) + 1, format.trueColour,
        [writer, above = extent.firstRow](const uint8_t* dots, const uint32_t* trueColour) mutable {
            if (above > 0) {
                --above;
                return true;
            }
            return writer->writeRow(dots, trueColour);
        });
    int status = exitPlotted;
    int closeError = grOk;
    const bool drawn = plotOnDevice(request, recipe, installuserdriver(ownSizeDriverName, nullptr),
                                    status, &closeError);
    if (!drawn && closeError == grOk) return status; // said why
    exitIfQuitRequested();                           // the writer stopped for it
    // Every dot is one of the colours said before the first row.
    for (std::size_t index = 0; index < format.colours.size(); ++index)
        if (writer->usedColours()[index] && !format.colours[index] && !format.trueColour)
            return complain("the picture drew a colour its PNG does not hold", exitPlotFailed);
    if (!writer->finish(&why)) return complain(why, exitPlotFailed);
    streamedPicture.reset();
    return status;
}

// The symmetric synthesis widens a tile no wider than the pattern
// (prepareRecipeTexture): said once, before the plot.
void noteWidenedTexture(const PlotRecipe& recipe) {
    const PlotRecipe drawn = recipeOfSettings(recipe);
    if (!drawn.texture || drawn.algorithm != PlotAlgorithm::symmetric ||
        drawn.texture->width > drawn.patternWidth)
        return;
    complain("the texture's " + std::to_string(drawn.texture->width) +
                 " dots are no wider than the " + std::to_string(drawn.patternWidth) +
                 "-dot pattern: laid side by side, each copy further down",
             exitPlotted);
}

} // namespace

// What the options choose besides the setup screen's values, with the
// texture's tile (loaded, or nullptr), and those values as given.
PlotRecipe recipeOfOptions(const PlotOptions& options, const TextureTile* tile) {
    PlotRecipe recipe;
    recipe.algorithm = options.algorithm;
    recipe.patternWidth = options.settings.patternWidth;
    recipe.maxElevation = options.settings.maxElevation;
    recipe.maxColors = options.settings.maxColors;
    recipe.seed = options.settings.seed;
    recipe.crossEyed = options.crossEyed;
    recipe.texture = tile;
    if (tile && !options.coloursGiven) recipe.maxColors = largestColourCount;
    if (options.onPaperGeometry())
        recipe.paper = PaperGeometry{options.size, options.patternLength, options.elevationLength,
                                     options.eyeSeparation, options.dotsPerInch};
    recipe.landscape = options.landscape;
    return recipe;
}

int runPlotCommand(const PlotRequest& given) {
    PlotRequest request = given;
    if (request.options.output) request.options.output = throughLinks(*request.options.output);
    if (const Complaint refusal = outputRefusal(request))
        return complain(*refusal + " (mirl plot --help)", exitUsage);
    startPlot();
    PlotCleanup cleanup;
    int status = exitPlotted;
    TextureTile tile; // --texture's, for the whole run
    PlotRecipe recipe;
    if (!loadPlot(request, tile, recipe, status)) return status;
    noteWidenedTexture(recipe);
    if (request.ownSize) return plotOwnSize(request, recipe);
    if (plotOnDevice(request, recipe, getDriverSlot(static_cast<int16_t>(request.entry)), status))
        writeResult(request, status);
    return status;
}
