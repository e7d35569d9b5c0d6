// `mirl plot`: the options are read into the setup screen's values, then
// the plot takes the setup screen's own road: loadPlotFile (and with it the
// picture imports), settingsAccepted (the fields' defaults and checks, the
// synthesis's refusals), initgraph on the device table's row with modeWord,
// drawOnOpenDevice (the colour count, the seed, plotStereogram), closegraph;
// a display's frame is then written as a PNG.
//
// The platform is built without a console (startPlatformWithoutConsole):
// the text screen lives in memory only, displays too, and
// what the system shows on its message line with errorMessage (every
// refusal and error of the load and the synthesis) is printed as the error.
// Progress: the plot looks for a key once before every row, and the console
// built without a terminal tells of each look when standard error is a
// terminal.
#include "app/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/plot_run.h"
#include "app/png_picture.h"
#include "app/setup_screen.h"
#include "devices/device_table.h"
#include "devices/printer_files.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/stereogram.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/start/platform_start.h"
#include "tui/keyboard.h"

#ifndef MIRL_VERSION
#define MIRL_VERSION "1.0"
#endif

namespace {

// A picture is converted into a file of this name in a private directory
// of its own (mode 0700) under $TMPDIR or /tmp, never into the current
// directory's "temp.raw": that is the setup screen's, and the current
// directory of a script may be read-only.
constexpr const char* conversionDirectoryPattern = "mirl-plot-XXXXXX";
constexpr const char* conversionLeafName = "temp.raw";
constexpr const char* pictureDriverName = "PICTURE";
// Where the printer drivers send a page (the manual page's ENVIRONMENT).
constexpr const char* printerPortVariable = "MIRL_LPT1";
// The file field takes at most 60 characters.
constexpr std::size_t longestFileName = sizeof plotSettings.fileName - 1;
// The alignment bars are h = width / 200 dots either side of their centre.
constexpr int barDivisor = 200;

struct NumberOption {
    const char* name;
    int16_t PlotSettings::*field;
    int lowest;
    int highest;
};
// The setup screen's numeric fields and their ranges.
constexpr NumberOption numberOptions[] = {
    {"--pattern-width", &PlotSettings::patternWidth, 0, 8000},
    {"--max-elevation", &PlotSettings::maxElevation, 0, 8000},
    {"--colors", &PlotSettings::maxColors, 2, 256},
    {"--seed", &PlotSettings::seed, 0, 32767},
};

struct PlotCommand {
    std::string file;
    PlotSettings settings{"", 0, 0, 2, 0};
    std::optional<std::string> device;
    std::optional<std::string> resolution;
    bool landscape = false;
    std::optional<std::string> output;
};

// A usage error: its one line, or nothing when the arguments are good.
using Complaint = std::optional<std::string>;

void printUsage(FILE* to) {
    std::fputs("Usage: mirl                      the setup screen, in a terminal\n"
               "       mirl plot FILE [OPTIONS]  the same plot without the setup screen\n"
               "       mirl --help | --version\n"
               "\n"
               "FILE is an elevation file (.RAW), a 256-colour PCX picture or a PNG depth map.\n"
               "\n"
               "Options of mirl plot (the setup screen's fields, ranges and defaults):\n"
               "  --pattern-width N  0 to 8000; 0: the file's width / 8 (default 0)\n"
               "  --max-elevation N  0 to 8000, not above the pattern width;\n"
               "                     0: the pattern width / 3 (default 0)\n"
               "  --colors N         2 to 256 (default 2)\n"
               "  --seed N           0 to 32767 (default 0)\n"
               "  --device NAME      a device as its menu names it (below; case ignored)\n"
               "  --resolution NAME  one of its resolutions (default: the first)\n"
               "  --landscape        a printer's picture turned a quarter on the page\n"
               "  -o PATH            a printer's page in its language to PATH (default: the\n"
               "                     printer port, MIRL_LPT1 or LPT1.PRN); a display's whole\n"
               "                     frame as a PNG picture; with no --device, PATH.png is\n"
               "                     the picture at the file's own size\n"
               "  --help             this text\n"
               "\n"
               "Devices and their resolutions:\n",
               to);
    for (int entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        const bool first = entry == 0 || DeviceTable[entry - 1].group != row.group;
        const bool last = entry == deviceCount - 1 || DeviceTable[entry + 1].group != row.group;
        if (first) std::fprintf(to, "  %-20s ", row.deviceName);
        std::fprintf(to, "%s%s", row.resolutionName, last ? "\n" : ", ");
    }
    std::fputs("\nExit status: 0 plotted, 1 the plot failed, 2 a usage error.\n", to);
}

int complain(const std::string& line, int status) {
    std::fprintf(stderr, "mirl: %s\n", line.c_str());
    return status;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) !=
            std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

bool endsWithPng(std::string_view path) {
    return path.size() > 4 && sameText(path.substr(path.size() - 4), ".png");
}

// A whole decimal number, nothing before or after it.
std::optional<long> parseNumber(const std::string& text) {
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return std::nullopt;
    return value;
}

Complaint parsePlotArguments(int argc, char** argv, PlotCommand& command, bool& help) {
    bool optionsEnded = false;
    bool haveFile = false;
    for (int k = 2; k < argc; ++k) {
        std::string argument = argv[k];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (haveFile) return "one file at a time: '" + argument + "' is one too many";
            command.file = argument;
            haveFile = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            help = true;
            return std::nullopt;
        }
        if (argument == "--landscape") {
            command.landscape = true;
            continue;
        }
        // "--name value" or "--name=value".
        std::string name = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const NumberOption* number = nullptr;
        for (const NumberOption& option : numberOptions)
            if (name == option.name) number = &option;
        const bool takesText =
            name == "--device" || name == "--resolution" || name == "-o" || name == "--output";
        if (!number && !takesText) return "unknown option '" + argument + "'";
        if (!value) {
            if (k + 1 >= argc) return name + " wants a value";
            value = argv[++k];
        }
        if (number) {
            const std::optional<long> parsed = parseNumber(*value);
            if (!parsed || *parsed < number->lowest || *parsed > number->highest)
                return name + " wants a number from " + std::to_string(number->lowest) + " to " +
                       std::to_string(number->highest) + ", not '" + *value + "'";
            command.settings.*(number->field) = static_cast<int16_t>(*parsed);
        } else if (name == "--device") {
            command.device = *value;
        } else if (name == "--resolution") {
            command.resolution = *value;
        } else {
            if (value->empty()) return name + " wants a path";
            command.output = *value;
        }
    }
    if (!haveFile) return "plot wants a FILE";
    if (command.file.size() > longestFileName)
        return "the file name is longer than the file field's " + std::to_string(longestFileName) +
               " characters";
    if (command.file.find_first_of("*?") != std::string::npos)
        return "the file name has a wildcard: name one file";
    return std::nullopt;
}

// The device table row the options name, or -1 with the complaint.
int chooseRow(const PlotCommand& command, Complaint& complaint) {
    int first = -1;
    for (int entry = 0; entry < deviceCount && first < 0; ++entry)
        if (sameText(DeviceTable[entry].deviceName, *command.device)) first = entry;
    if (first < 0) {
        complaint = "no device named '" + *command.device + "' (mirl plot --help lists them)";
        return -1;
    }
    if (!command.resolution) return first;
    for (int entry = first;
         entry < deviceCount && DeviceTable[entry].group == DeviceTable[first].group; ++entry)
        if (sameText(DeviceTable[entry].resolutionName, *command.resolution)) return entry;
    complaint = std::string(DeviceTable[first].deviceName) + " has no resolution '" +
                *command.resolution + "' (mirl plot --help lists them)";
    return -1;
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

// The picture at the file's own size: as wide as the file, and taller by
// the band the synthesis puts the alignment bars in. The synthesis centres
// the rows and then moves them down by the bars' 2h, so the least height
// that shows every row is the length plus 4h - 1.
void provideOwnSizeDevice() {
    const int width = std::max<int>(elevationHeader.width, 1);
    const int h = width / barDivisor;
    const int length = std::max<int>(elevationHeader.length, 1);
    providePictureDriverFile(width, length + (h > 0 ? 4 * h - 1 : 0));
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

int runPlotCommand(const PlotCommand& command) {
    // Which device, before anything is read.
    const bool ownSize = !command.device;
    DeviceEntry row{0, "Picture", "own size", pictureDriverName, 0, 0};
    int entry = -1;
    if (!ownSize) {
        Complaint complaint;
        entry = chooseRow(command, complaint);
        if (entry < 0) return complain(*complaint, exitUsage);
        row = DeviceTable[entry];
    }
    if (!row.isPrinter && !command.output)
        return complain("a display's picture needs -o NAME.png (no window opens)", exitUsage);
    if (row.isPrinter == 0 && command.landscape)
        return complain("--landscape is for printers", exitUsage);

    startPlatformWithoutConsole(::isatty(STDERR_FILENO) ? countKeyLook : nullptr);
    PlotCleanup cleanup;
    registerDisplayDrivers();
    installPrinterDrivers();

    // The file field's value as its editor leaves it (upper case), and its load.
    plotSettings = command.settings;
    std::size_t k = 0;
    for (char c : command.file)
        plotSettings.fileName[k++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    plotSettings.fileName[k] = '\0';
    lastKey = 0;
    if (!isRawFileName(plotSettings.fileName)) {
        if (const Complaint complaint = makeConversionFile())
            return complain(*complaint, exitPlotFailed);
    }
    if (!loadPlotFile() || !plotFile) return failWithLastError("the file could not be loaded");
    if (!settingsAccepted()) return failWithLastError("the settings were refused");

    int driver = 0;
    if (ownSize) {
        provideOwnSizeDevice();
        driver = installuserdriver(pictureDriverName, nullptr);
    } else {
        driver = getDriverSlot(static_cast<int16_t>(entry));
    }
    isPrinter = static_cast<uint8_t>(row.isPrinter);
    orientation = command.landscape ? landscape : portrait;
    if (row.isPrinter && command.output) {
        // The port reads a leading "|" as a command: a path is made a path.
        const std::string port =
            (*command.output)[0] == '|' ? "./" + *command.output : *command.output;
        ::setenv(printerPortVariable, port.c_str(), 1);
    }

    int mode = modeWord(row);
    initgraph(&driver, &mode, "");
    if (const int code = graphresult(); code != grOk)
        return complain(std::string("GRAPHICS ERROR: ") + grapherrormsg(code), exitPlotFailed);
    progress.rows = std::min<int>(elevationHeader.length, getmaxy() + 1);
    const int16_t plotted = drawOnOpenDevice(row);
    if (!plotted) {
        if (row.isPrinter) cancelPrinting();
        closegraph();
        return failWithLastError("the file could not be plotted");
    }
    closegraph();
    if (const int code = graphresult(); code != grOk)
        return complain(std::string("GRAPHICS ERROR: ") + grapherrormsg(code), exitPlotFailed);
    if (!row.isPrinter) {
        std::string why;
        if (!writePalettePng(*command.output, lastDisplayPicture(), &why)) {
            exitIfQuitRequested(); // the writer stopped for it
            return complain(why, exitPlotFailed);
        }
    }
    return exitPlotted;
}

} // namespace

int runCommandLine(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        printUsage(stdout);
        return exitPlotted;
    }
    if (command == "--version") {
        std::printf("mirl (Mirl Depthmaker) %s\n", MIRL_VERSION);
        return exitPlotted;
    }
    if (command != "plot")
        return complain("unknown command '" + command + "' (mirl --help)", exitUsage);
    PlotCommand plot;
    bool help = false;
    if (const Complaint complaint = parsePlotArguments(argc, argv, plot, help)) {
        if (!help) return complain(*complaint + " (mirl plot --help)", exitUsage);
    }
    if (help) {
        printUsage(stdout);
        return exitPlotted;
    }
    if (!plot.device && (!plot.output || !endsWithPng(*plot.output)))
        return complain("name a --device, or -o NAME.png for the picture at the file's own size",
                        exitUsage);
    return runPlotCommand(plot);
}
