// `mirl plot`'s arguments: read into the setup screen's values and checked,
// with no side effect, so that every option and every usage error can be
// tried in process. Each option is one row of a table (its names, its value,
// its help lines and how it is applied); the help text is made from the
// table. The run itself is app/plot_command.h.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/option_table.h"
#include "depth/view.h"
#include "devices/device_table.h"
#include "engine/plot_recipe.h"

// Exit statuses of the command line.
inline constexpr int exitPlotted = 0;
inline constexpr int exitPlotFailed = 1; // the file, the settings, the device or the port
inline constexpr int exitUsage = 2;      // the arguments

inline constexpr long micrometresPerInchOnPaper = 25400;
// The eye separation a picture at a size is made for when none is given.
inline constexpr long defaultEyeSeparation_um = 63500;

// "150mm", "12.5cm", "6in": a number with a unit, more than 0 and at most
// 2 m; nothing otherwise.
std::optional<Length> parseLength(std::string_view text);
// The length in its unit, shortened to the unit's step (1 mm, 0.1 cm,
// 0.01 in): "195 mm", "19.5 cm", "7.68 in".
std::string lengthText(long micrometres, LengthUnit unit);
// A unit's step in micrometres.
long lengthStep(LengthUnit unit);

// What the arguments say, as they say it.
struct PlotOptions {
    std::string file;
    PlotSettings settings{"", 0, 0, 2, 0}; // the setup screen's start values
    std::optional<std::string> device;
    std::optional<std::string> resolution;
    bool landscape = false;
    bool crossEyed = false; // the depth inside out, for viewing cross-eyed
    std::optional<std::string> output;
    PlotAlgorithm algorithm = PlotAlgorithm::classic; // the setup screen's
    // --texture: the PNG the pattern is taken from; with it, --colors not
    // given means as many colours as the device has.
    std::optional<std::string> texture;
    bool coloursGiven = false;
    bool help = false;    // --help: nothing else is read or checked
    bool version = false; // --version: the same
    // Printing at a size: the picture's width on paper, the settings as
    // lengths (instead of the fields' dots), the eye separation the pattern
    // follows, PostScript's dots per inch.
    std::optional<Length> size;
    std::optional<Length> patternLength;
    std::optional<Length> elevationLength;
    std::optional<Length> eyeSeparation;
    std::optional<int> dotsPerInch;
    // --text: raised letters as the map instead of a file, in --font.
    std::optional<std::string> text;
    std::optional<std::string> font;
    // A model's or the text's view (--rotate, --perspective, --depth-range).
    DepthView view;
    // Whether any of those is given: the page is then laid out by them.
    bool onPaperGeometry() const {
        return size || patternLength || elevationLength || eyeSeparation || dotsPerInch;
    }
};

// The picture at the file's own size: the in-memory display "PICTURE".
inline constexpr const char* ownSizeDriverName = "PICTURE";

// What the plot is to do, checked against the device table.
struct PlotRequest {
    PlotOptions options;
    bool ownSize = false; // no --device: the own-size picture, written as PNG
    int entry = -1;       // the DeviceTable row, -1 for the own-size picture
    DeviceEntry row{0, "Picture", "own size", ownSizeDriverName, 0, 0};
};

// Reads the arguments that follow "plot". A complaint for an unknown
// option, a value missing or out of range, a second file, no file, or a
// file name the file field would not take; none after --help.
Complaint parsePlotOptions(std::span<char* const> arguments, PlotOptions& options);

// Reads the arguments of `mirl [OPTIONS]`: only the options of mirl plot
// that are not the setup screen's fields nor a device's (--algorithm,
// --texture, --size, --eye-separation, --dpi, --cross-eyed, --landscape;
// --help and --version), for every plot of the setup screen. A complaint
// for any other option, which names mirl plot when it is one of its, and
// for a file.
Complaint parseSetupScreenOptions(std::span<char* const> arguments, PlotOptions& options);
// One of `mirl plot`'s options applied as parsePlotOptions applies it
// (`name` as its table names it, "--seed"), for a command that shares it.
Complaint applyPlotOption(PlotOptions& options, const std::string& name, const std::string& value);

// Checks what the options ask for as a whole and finds the device's row:
// a device or a PNG name for the own-size picture, a known device and
// resolution, -o for a display, --landscape only for a printer.
Complaint checkPlotOptions(const PlotOptions& options, PlotRequest& request);

// The help text of `mirl`, `mirl plot` and their options.
void printPlotUsage(FILE* to);

// `text` with every control byte shown escaped ("\e", "\n", "\t", "\r",
// else "\xHH"; DEL and the UTF-8 C1 controls too), so that a name from the
// arguments cannot drive the user's terminal through a message.
std::string escapeControls(std::string_view text);

// Says `line` on standard error as "mirl: LINE" (control bytes escaped);
// returns `status`.
int complain(const std::string& line, int status);

// The status of text printed on standard output (help, version): once all
// of it is written, exitPlotted; else exitPlotFailed after one line on why.
int printedStatus();

// "-" as FILE is standard input, as -o standard output (as is /dev/stdout).
inline constexpr const char* standardStreamName = "-";

// Case-blind equality of ASCII texts, as the device names are matched.
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

// Where a PNG picture may go: a NAME.png, standard output ("-"), or a
// device (/dev/...).
bool takesPicture(std::string_view path);
