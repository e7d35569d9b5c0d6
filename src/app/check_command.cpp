// Both pictures read (any PNG), the depth map's rows matched to the
// picture's last rows (a picture taller than its map holds the alignment
// bars above it), the picture decoded and judged, the figures printed.
#include "app/check_command.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/option_table.h"
#include "app/plot_options.h"
#include "engine/colour_png.h"
#include "quality/decode_judgement.h"

namespace {

// The upper bound of both --pattern-width and --max-elevation.
constexpr int largestPatternWidth = 8000;
constexpr int defaultDotsPerInch = 96;

// The zeros mean "not given" and are resolved in runCheckCommand, since the default pattern
// depends on the width of a picture not yet read.
struct CheckOptions {
    std::string picture;
    std::string depth;
    int patternWidth = 0; // 0: the picture's width / 8, or half the eyes' separation
    int maxElevation = 0; // 0: a third of the pattern, or a fifth at an eye separation
    std::optional<Length> eyeSeparation;
    int dotsPerInch = defaultDotsPerInch;
    bool help = false;
};

// A whole number lowest..highest, nothing before or after it.
template <int CheckOptions::*Field, int Lowest, int Highest>
Complaint applyNumber(CheckOptions& options, const std::string& name, const std::string& value) {
    // A value that is refused leaves the field as it was. The bounds are ints, so the later cast
    // from long loses nothing.
    const std::optional<long> number = wholeNumberIn(value, Lowest, Highest);
    if (!number) return notANumberIn(name, Lowest, Highest, value);
    options.*Field = static_cast<int>(*number);
    return std::nullopt;
}

Complaint applyEyeSeparation(CheckOptions& options, const std::string& name,
                             const std::string& value) {
    options.eyeSeparation = parseLength(value);
    // Zero and negative lengths are refused like unreadable text, because half of this length
    // becomes the pattern width.
    if (!options.eyeSeparation || options.eyeSeparation->micrometres <= 0)
        return name + " wants a length such as 63.5mm or 2.5in, not '" + value + "'";
    return std::nullopt;
}

// Every option of `mirl check`, in the order of the help text.
constexpr OptionTableRow<CheckOptions> optionRows[] = {
    {"--pattern-width", nullptr, "N",
     "the far plane's separation in dots, 0 to 8000; 0: the\n"
     "picture's width / 8, as mirl plot's (default 0)",
     applyNumber<&CheckOptions::patternWidth, 0, largestPatternWidth>},
    {"--max-elevation", nullptr, "N",
     "the pattern width less the near plane's separation,\n"
     "0 to 8000; 0: a third of the pattern (default 0)",
     applyNumber<&CheckOptions::maxElevation, 0, largestPatternWidth>},
    {"--eye-separation", nullptr, "LENGTH",
     "instead of a pattern width: the eyes apart (63.5mm),\n"
     "the pattern half of it at --dpi; the maximum elevation\n"
     "then a fifth of the pattern unless given",
     applyEyeSeparation},
    {"--dpi", nullptr, "N", "the picture's dots per inch, 1 to 9600 (default 96)",
     applyNumber<&CheckOptions::dotsPerInch, 1, 9600>},
    {"--help", "-h", nullptr, "this text", applyFlag<CheckOptions, &CheckOptions::help>},
};

constexpr OptionTable<CheckOptions> optionTable{
    optionRows, &CheckOptions::depth, "depth map", false,
    [](const CheckOptions& options) { return options.help; }};

// The first operand is the stereogram, taken out before the table reads
// the rest (whose one operand is the depth map).
Complaint parseCheckOptions(std::span<char* const> arguments, CheckOptions& options) {
    // Holds the original argument pointers in their order, less the stereogram, for readOptions to
    // parse.
    std::vector<char*> rest;
    bool havePicture = false, optionsEnded = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string argument = arguments[k];
        // Once the picture is found, later operands go to the rest, where the first becomes the
        // depth map.
        if (!havePicture && isOperand(argument, optionsEnded)) {
            options.picture = argument;
            havePicture = true;
            continue;
        }
        rest.push_back(arguments[k]);
        // The "--" itself is passed on as well, so that readOptions also sees where the options
        // end. From here on no argument is looked up as an option.
        if (argument == "--") optionsEnded = true;
        const OptionTableRow<CheckOptions>* row =
            optionsEnded ? nullptr : findOptionRow(optionTable, argument);
        // An option's value travels with it, or it would be taken for the stereogram: in "--dpi
        // 300 a.png b.png" the 300 follows --dpi, a.png is the picture and b.png the depth map. A
        // value missing at the end of the line is left for readOptions to deal with.
        if (row && row->valueName && k + 1 < arguments.size()) rest.push_back(arguments[++k]);
    }
    bool haveDepth = false;
    if (Complaint complaint = readOptions(optionTable, rest, options, haveDepth)) return complaint;
    // Comes before the operand checks, so that --help works without any files named.
    if (options.help) return std::nullopt;
    if (!havePicture || !haveDepth) return "check wants a STEREOGRAM and its DEPTH map";
    // Only a pattern above 0 conflicts; an explicit --pattern-width 0 counts as not given and may
    // stand beside --eye-separation.
    if (options.eyeSeparation && options.patternWidth > 0)
        return "--eye-separation and --pattern-width both give the pattern: name one";
    return std::nullopt;
}

// Prints the reason itself on failure, so the caller only has to return the exit status.
bool readPicture(const std::string& path, ColourPicture& picture) {
    std::string why;
    if (readColourPng(path, picture, &why)) return true;
    complain(why, exitPlotFailed);
    return false;
}

// The dots are taken as a double, so fractional separations keep their fraction. The divisor is at
// least 1 by the range of --dpi.
double millimetres(double dots, int dotsPerInch) {
    return dots * micrometresPerInchOnPaper / 1000.0 / dotsPerInch;
}

} // namespace

void printCheckUsage(FILE* to) {
    std::fputs("Usage: mirl check STEREOGRAM.png DEPTH.png [--pattern-width N --max-elevation M]\n"
               "                 [--eye-separation LENGTH] [--dpi N]\n"
               "\n"
               "How truly a single-image stereogram (for wall-eyed viewing) shows the depth\n"
               "map it was made from (white nearest), by a decoder that knows only the eyes'\n"
               "geometry: a window of 5 x 3 dots centred on each dot, pairs symmetric about\n"
               "it at quarter-dot steps. Of the dots both eyes see it prints the share\n"
               "decoded more than a dot off, the echo regions (30 or more background dots\n"
               "together decoded more than a dot too near), the depth levels and the\n"
               "separations. DEPTH is as wide as the picture and as tall or less (a taller\n"
               "picture holds the map in its last rows).\n"
               "\n",
               to);
    // Printed from the same table that parseCheckOptions reads with, so a new row there appears in
    // the help too.
    printOptionTable(to, optionTable);
    std::fputs("\n"
               "Exit status: 0 no echo region, 1 an echo region or a file that could not\n"
               "be read, 2 a usage error.\n",
               to);
}

// Usage errors found in the arguments end the run before any file is opened; the pattern and
// elevation are judged only after both pictures are read, as their defaults need the picture's
// width.
int runCheckCommand(std::span<char* const> arguments) {
    CheckOptions options;
    if (const Complaint complaint = parseCheckOptions(arguments, options))
        return complain(*complaint + " (mirl check --help)", exitUsage);
    if (options.help) {
        printCheckUsage(stdout);
        return exitPlotted;
    }
    ColourPicture colours, depth;
    // The depth map is not read when the stereogram fails, so only the first failure is reported.
    if (!readPicture(options.picture, colours) || !readPicture(options.depth, depth))
        return exitPlotFailed;
    // Equal widths and a map no taller than the picture keep the row offset below from going
    // negative, and let both be compared dot for dot.
    if (depth.width != colours.width || depth.height > colours.height)
        return complain(options.depth + " (" + std::to_string(depth.width) + " x " +
                            std::to_string(depth.height) + ") does not fit " + options.picture +
                            " (" + std::to_string(colours.width) + " x " +
                            std::to_string(colours.height) + ")",
                        exitPlotFailed);
    // A picture of 480 rows with a map of 400 gives 80, so judging starts at row 80 and the rows
    // above are left out.
    const int top = colours.height - depth.height;
    RgbPicture picture{depth.width, depth.height,
                       std::vector<uint32_t>(colours.colours.begin() +
                                                 static_cast<std::ptrdiff_t>(top) * colours.width,
                                             colours.colours.end())};
    TrueDepth truth{depth.width, depth.height, {}};
    truth.z.reserve(depth.colours.size());
    // Turns each colour into a grey depth from 0 for black to 1 for white. The weights add up to
    // 1000, so white gives 255000 / 255000 = 1 and a grey of 128 gives about 0.502.
    for (uint32_t rgb : depth.colours)
        truth.z.push_back(
            (299.0 * (rgb >> 16 & 0xFF) + 587.0 * (rgb >> 8 & 0xFF) + 114.0 * (rgb & 0xFF)) /
            (1000.0 * 255));
    StereoGeometry geometry;
    // Half the eyes' distance in dots, rounded to a whole dot: 2.5 inches at 96 dpi are 240 dots,
    // so the pattern is 120. Without an eye separation, a picture 640 dots wide gets 640 / 8 = 80.
    if (options.eyeSeparation)
        geometry.patternWidth = std::round(double(options.eyeSeparation->micrometres) *
                                           options.dotsPerInch / micrometresPerInchOnPaper / 2);
    else
        geometry.patternWidth = options.patternWidth > 0 ? options.patternWidth : picture.width / 8;
    // The default is rounded down to whole dots: a pattern of 80 gives 26 by thirds, and one of
    // 120 from an eye separation gives 24 by fifths.
    geometry.maxElevation =
        options.maxElevation > 0
            ? options.maxElevation
            : std::floor(geometry.patternWidth / (options.eyeSeparation ? 5 : 3));
    // The near separation is the pattern less the elevation, so an elevation equal to the pattern
    // would bring it to 0. The lower bound also catches the default for narrow pictures: 15 dots
    // wide gives 15 / 8 = 1.
    if (geometry.patternWidth < 2 || geometry.maxElevation >= geometry.patternWidth)
        return complain("a pattern of " + std::to_string(int(geometry.patternWidth)) +
                            " dots and a maximum elevation of " +
                            std::to_string(int(geometry.maxElevation)) +
                            " leave no depth (the elevation must be below the pattern)",
                        exitUsage);
    const QualityFigures figures = judgePicture(picture, truth, geometry);
    const int dpi = options.dotsPerInch;
    // Depth 1 is white, the nearest plane, so this is the smallest separation the geometry allows.
    const double nearest = geometry.separation(1);
    std::printf("separations: %.0f dots far (%.1f mm at %d dpi) to %.2f near (%.1f mm); eyes "
                "%.0f dots (%.1f mm), mu %.3f\n",
                geometry.patternWidth, millimetres(geometry.patternWidth, dpi), dpi, nearest,
                millimetres(nearest, dpi), geometry.eyeSeparation(),
                millimetres(geometry.eyeSeparation(), dpi), geometry.mu());
    std::printf("judged: %ld dots both eyes see (of %d x %d)\n", figures.judged, picture.width,
                picture.height);
    std::printf("wrong: %.2f %% (%ld dots decoded more than %.0f dot off)\n",
                100 * figures.wrongShare(), figures.wrong, wrongBy);
    std::printf("poor matches: %.2f %% (%ld dots)\n", 100 * figures.poorShare(), figures.poor);
    std::printf("echo regions: %d (largest %ld dots)\n", figures.echoRegions, figures.largestEcho);
    std::printf("depth levels: %d whole dots in the map, %d quarter dots decoded\n",
                figures.trueLevels, figures.decodedLevels);
    // Only echo regions decide the status; the wrong and poor shares are printed but do not change
    // it. The status for an echo region is the same as for a file that could not be read.
    return figures.echoRegions > 0 ? exitPlotFailed : exitPlotted;
}
