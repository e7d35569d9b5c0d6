// The options read through the option table into a view and an input, the
// depth rows opened (the model loaded and projected, or the text shaped)
// and written row by row as a 16-bit grey PNG, with the rows' progress on
// standard error while it is a terminal.
#include "app/depth_command.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/option_table.h"
#include "app/plot_options.h"
#include "app/view_options.h"
#include "depth/depth_png.h"
#include "depth/depth_rows.h"
#include "platform/console.h"
#include "platform/start/platform_start.h"

namespace {

// Both the check in applyDotsPerInch and its complaint use these bounds, but the --dpi help line
// spells the numbers out, so a change here needs one there too.
constexpr double fewestDotsPerInch = 72, mostDotsPerInch = 2400;

// What the arguments said, before the checks across options. The defaults stand for "not given":
// an empty optional, or a value no option can set.
struct DepthOptions {
    std::string input;
    std::optional<std::string> output;
    std::optional<std::string> text;
    std::optional<std::string> font;
    // Below 0 means --bevel was not given; 0 cannot serve for that, since it is a bevel one may
    // ask for (cliffs).
    double bevelDots = -1;
    DepthView view;
    // Kept as a length until all arguments are read, because a --dpi that comes later still
    // changes how many dots it makes.
    std::optional<Length> size;
    bool help = false;
};

using viewoptions::numberIn;
using viewoptions::wantsNumber;

// These bind the shared view options to this command's `view` member. Field and bounds are
// template arguments, so each instance has the plain function type a table row's `apply` holds.
template <int DepthView::*Field, int Low, int High>
constexpr auto applyWholeNumber =
    viewoptions::applyWholeNumber<DepthOptions, &DepthOptions::view, Field, Low, High>;
constexpr auto applyRotate = viewoptions::applyRotate<DepthOptions, &DepthOptions::view>;
constexpr auto applyOrtho = viewoptions::applyOrtho<DepthOptions, &DepthOptions::view>;
constexpr auto applyPerspective = viewoptions::applyPerspective<DepthOptions, &DepthOptions::view>;
constexpr auto applyDepthRange = viewoptions::applyDepthRange<DepthOptions, &DepthOptions::view>;

Complaint applyDotsPerInch(DepthOptions& options, const std::string& name,
                           const std::string& value) {
    const std::optional<double> dpi = numberIn(value, fewestDotsPerInch, mostDotsPerInch);
    if (!dpi) return wantsNumber(name, value, fewestDotsPerInch, mostDotsPerInch);
    options.view.dotsPerInch = *dpi;
    return std::nullopt;
}

// A repeated --size replaces the earlier one, and a value that does not parse leaves the field
// empty and ends the reading with the complaint.
Complaint applySize(DepthOptions& options, const std::string& name, const std::string& value) {
    options.size = parseLength(value);
    if (!options.size)
        return name + " wants a length such as 150mm, 12.5cm or 6in, not '" + value + "'";
    return std::nullopt;
}

// The lower bound of 0 keeps a typed value from being taken for the "not given" mark of -1.
Complaint applyBevel(DepthOptions& options, const std::string& name, const std::string& value) {
    const std::optional<double> dots = numberIn(value, 0, largestDepthSide);
    if (!dots) return wantsNumber(name, value, 0, largestDepthSide);
    options.bevelDots = *dots;
    return std::nullopt;
}

// Every option of `mirl depth`, in the order of the help text.
constexpr OptionTableRow<DepthOptions> optionRows[] = {
    {"-o", "--output", "PATH", "the depth map, a 16-bit grey PNG (- for standard output)",
     applyPath<DepthOptions, &DepthOptions::output>},
    {"--text", nullptr, "WORDS",
     "raised letters on a plane instead of a model ('\\n' in\nWORDS: a new line)",
     applyWords<DepthOptions, &DepthOptions::text>},
    {"--font", nullptr, "NAME",
     "the letters' font: a fontconfig name or a font file\n(default \"DejaVu Sans:bold\")",
     applyWords<DepthOptions, &DepthOptions::font>},
    {"--bevel", nullptr, "DOTS",
     "the slope from the plane to the letters' tops, DOTS wide\n(default a twentieth of the "
     "letters' size; 0: cliffs)",
     applyBevel},
    {"--width", nullptr, "N", "the map N dots wide (default 1024, or from --height)",
     applyWholeNumber<&DepthView::width, 1, largestDepthSide>},
    {"--height", nullptr, "N", "the map N dots high (default from the model's outline)",
     applyWholeNumber<&DepthView::height, 1, largestDepthSide>},
    {"--size", nullptr, "LENGTH", "the map this wide on paper (150mm, 12.5cm, 6in) at --dpi",
     applySize},
    {"--dpi", nullptr, "N", "the paper's dots per inch, 72 to 2400 (default 300)",
     applyDotsPerInch},
    {"--rotate", nullptr, "X,Y,Z",
     "turn the model about its centre: X degrees, then Y,\nthen Z (default 0,0,0; seen from +z, "
     "y up)",
     applyRotate},
    {"--ortho", nullptr, nullptr, "an orthographic view (the default)", applyOrtho},
    {"--perspective", nullptr, "FOV", "a view in perspective, FOV degrees wide (1 to 170)",
     applyPerspective},
    {"--depth-range", nullptr, "MM",
     "white to black over MM millimetres behind the nearest\npoint at the map's size on paper "
     "(default: nearest to\nfarthest point)",
     applyDepthRange},
    {"--supersample", nullptr, "N", "N x N samples a dot, averaged, 1 to 8 (default 2)",
     applyWholeNumber<&DepthView::supersample, 1, largestSupersample>},
    {"--help", "-h", nullptr, "this text", applyFlag<DepthOptions, &DepthOptions::help>},
};

// The `true` lets -o take its path attached ("-oNAME"). The last member stops the reading once
// --help is seen, so a mistake typed after it is not complained of.
constexpr OptionTable<DepthOptions> optionTable{
    optionRows, &DepthOptions::input, "input", true,
    [](const DepthOptions& options) { return options.help; }};

// Reads the arguments through the table, then checks what no single option can see: what is
// missing, what contradicts, and what depends on another option. These checks wait for the end
// because options may come in any order. On success without --help, `output` is set and exactly
// one of operand and --text was given; runDepthCommand relies on both.
Complaint parseDepthOptions(std::span<char* const> arguments, DepthOptions& options) {
    bool haveInput = false;
    if (Complaint complaint = readOptions(optionTable, arguments, options, haveInput))
        return complaint;
    // Must come before the checks below, or a bare `mirl depth --help` would be refused for want
    // of a model.
    if (options.help) return std::nullopt;
    // The two are equal in both wrong cases: true and true when a model and --text were given,
    // false and false when neither was.
    if (haveInput == options.text.has_value())
        return haveInput ? "depth wants a model or --text, not both"
                         : "depth wants a MODEL, a depth picture or --text";
    if (!options.output) return "depth wants -o DEPTH.png";
    // --width accepts nothing below 1, so a width above 0 counts as given. This has to be tested
    // before --size writes its own result into the same field.
    if (options.size && options.view.width > 0)
        return "--size and --width say the same: one of them";
    // An explicit `--bevel 0` is caught as well. With both options present, the complaint names
    // --font.
    if (!options.text && (options.font || options.bevelDots >= 0))
        return std::string(options.font ? "--font" : "--bevel") + " goes with --text";
    // Paper size to dots: 6in at 300 dots per inch gives 6 * 300 = 1800 across. A length so small
    // that it rounds to 0 dots is refused, as is one beyond the largest side; the range check
    // comes before the cast to int.
    if (options.size) {
        const double inches =
            static_cast<double>(options.size->micrometres) / micrometresPerInchOnPaper;
        const long dots = std::lround(inches * options.view.dotsPerInch);
        if (dots < 1 || dots > largestDepthSide)
            return "--size gives " + std::to_string(dots) + " dots across (at most " +
                   std::to_string(largestDepthSide) + ")";
        options.view.width = static_cast<int>(dots);
    }
    return std::nullopt;
}

// The rows written so far on standard error, while it is a terminal; the
// line ended before anything else is said.
int shownPercent = -1;
// Passed to writeDepthPng as its progress callback. The division drops the fraction, so with 1024
// rows, rows 0 to 10 are 0% and row 11 (1100 / 1024) is 1%; calls that leave the percentage
// unchanged print nothing. `rows` must not be 0.
void showProgress(int row, int rows) {
    const int percent = row * 100 / rows;
    if (percent == shownPercent) return;
    shownPercent = percent;
    // The carriage return with no new line makes each figure overwrite the last, and the fixed
    // width of %3d leaves no old digits behind.
    std::fprintf(stderr, "\rmirl: rendering %3d%%", percent);
}
// Prints nothing if no progress was shown. Resetting the mark makes a second call harmless and
// lets a later run start afresh.
void endProgress() {
    if (shownPercent >= 0) std::fputc('\n', stderr);
    shownPercent = -1;
}

} // namespace

// Only a backslash followed by n is replaced: the seven characters HI\nYOU become six, with a line
// break in the middle. Any other backslash is kept, one at the very end included. A doubled
// backslash is no escape: of \\n the first stays and the rest still becomes a new line.
std::string wordsWithNewLines(std::string_view typed) {
    std::string words;
    for (std::size_t at = 0; at < typed.size(); ++at) {
        if (typed[at] == '\\' && at + 1 < typed.size() && typed[at + 1] == 'n') {
            words += '\n';
            // Steps over the n; the loop's own increment then passes the backslash.
            ++at;
        } else {
            words += typed[at];
        }
    }
    return words;
}

void printDepthUsage(FILE* to) {
    std::fputs("Usage: mirl depth MODEL -o DEPTH.png [options]\n"
               "       mirl depth --text WORDS -o DEPTH.png [options]\n"
               "       mirl depth DEPTH.png --rotate X,Y,Z -o TURNED.png [options]\n"
               "\n"
               "A depth map as mirl plot reads it (a 16-bit grey PNG, white nearest, 0 the\n"
               "background) of a model (Wavefront .obj, .stl binary or ASCII, glTF .gltf or\n"
               ".glb, every mesh of the file merged), of raised letters, or of a depth\n"
               "picture taken as a surface so that it can be turned. The model fills the\n"
               "map; its depth runs from its nearest point to its farthest. mirl plot takes\n"
               "the same models directly (mirl plot MODEL.stl ...).\n"
               "\n",
               to);
    // The option lines come from the table the parser reads, so a new row shows up here by itself;
    // the text around them is kept by hand.
    printOptionTable(to, optionTable);
    std::fputs("\n"
               "Examples:\n"
               "  mirl depth shark.stl --rotate -90,0,0 --width 2048 -o shark.png\n"
               "  mirl depth --text \"HELLO\" --font \"DejaVu Serif\" --width 2048 -o hello.png\n"
               "  mirl depth hello.png --rotate 0,30,0 -o turned.png\n"
               "\n"
               "Exit status: 0 written, 1 the input could not be read or rendered or the\n"
               "map not written, 2 a usage error.\n",
               to);
}

// Usage errors and --help return before the platform is started or any input opened.
int runDepthCommand(std::span<char* const> arguments) {
    DepthOptions options;
    if (const Complaint complaint = parseDepthOptions(arguments, options))
        return complain(*complaint + " (mirl depth --help)", exitUsage);
    if (options.help) {
        printDepthUsage(stdout);
        return exitPlotted;
    }
    DepthInput input{options.input, std::nullopt};
    if (options.text) {
        TextRequest text;
        text.text = wordsWithNewLines(*options.text);
        if (options.font) text.font = *options.font;
        // Handed on even when it is still -1, so "not given" reaches the text request unchanged.
        text.bevelDots = options.bevelDots;
        input.text = text;
    }
    // A quit signal stops the writing at its next row: the new picture
    // removed, then the program ended by it (128 + the signal).
    startPlatformWithoutConsole();
    std::string why;
    std::unique_ptr<DepthRows> rows = openDepthRows(input, options.view, why);
    if (!rows) return complain(why, exitPlotFailed);
    // With standard error sent to a file or pipe there is no callback, which keeps the carriage
    // returns out of logs.
    const bool written = writeDepthPng(*options.output, *rows,
                                       ::isatty(STDERR_FILENO) ? showProgress : nullptr, why);
    // Comes before the complaint below, which would otherwise run on from the percentage on the
    // same line.
    endProgress();
    exitIfQuitRequested();
    return written ? exitPlotted : complain(why, exitPlotFailed);
}
