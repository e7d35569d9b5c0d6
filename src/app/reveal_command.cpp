// The picture read (any PNG), decoded by the engine, and written through the
// display pictures' PNG writer (a picture of grey dots: written beside the
// name and renamed, so a failure leaves the old file as it was).
#include "app/reveal_command.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/option_table.h"
#include "app/plot_options.h"
#include "app/standard_input.h"
#include "engine/colour_png.h"
#include "engine/stereogram_reveal.h"
#include "platform/graphics.h"

namespace {

constexpr int largestPatternWidth = 8000;

struct RevealOptions {
    std::string picture;
    std::optional<std::string> output;
    int patternWidth = 0; // 0: found from the picture
    bool crossEyed = false;
    bool help = false;
};

// The picture's repeat: a whole number of dots, 0 to largestPatternWidth.
Complaint applyPatternWidth(RevealOptions& options, const std::string& name,
                            const std::string& value) {
    char* end = nullptr;
    errno = 0;
    const long width = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || width < 0 || width > largestPatternWidth)
        return name + " wants a number from 0 to " + std::to_string(largestPatternWidth) +
               ", not '" + value + "'";
    options.patternWidth = static_cast<int>(width);
    return std::nullopt;
}

// Every option of `mirl reveal`, in the order of the help text.
constexpr OptionTableRow<RevealOptions> optionRows[] = {
    {"--pattern-width", nullptr, "N",
     "the background's repeat in dots, 0 to 8000; 0: found\nfrom the picture (default 0)",
     applyPatternWidth},
    {"--cross-eyed", nullptr, nullptr,
     "the stereogram is one for viewing cross-eyed (as\n"
     "mirl plot --cross-eyed makes): its depth inside out",
     applyFlag<RevealOptions, &RevealOptions::crossEyed>},
    {"-o", "--output", "PATH", "the depth picture, a PNG",
     applyPath<RevealOptions, &RevealOptions::output>},
    {"--help", "-h", nullptr, "this text", applyFlag<RevealOptions, &RevealOptions::help>},
};

// --help: nothing more is read or checked.
constexpr OptionTable<RevealOptions> optionTable{
    optionRows, &RevealOptions::picture, "picture", false,
    [](const RevealOptions& options) { return options.help; }};

Complaint parseRevealOptions(std::span<char* const> arguments, RevealOptions& options) {
    bool haveFile = false;
    if (Complaint complaint = readOptions(optionTable, arguments, options, haveFile))
        return complaint;
    if (options.help) return std::nullopt;
    if (!haveFile) return "reveal wants a PICTURE";
    if (!options.output) return "reveal wants -o DEPTH.png";
    if (!takesPicture(*options.output))
        return "the depth picture is a PNG: -o NAME.png (or - for standard output)";
    return std::nullopt;
}

} // namespace

void printRevealUsage(FILE* to) {
    std::fputs("Usage: mirl reveal PICTURE.png -o DEPTH.png [--pattern-width N] [--cross-eyed]\n"
               "\n"
               "The depth a single-image stereogram holds (any program's, for wall-eyed\n"
               "viewing) as a grey picture of its size: 0 farthest to 255 nearest found,\n"
               "0 where nothing matches. PICTURE is a PNG of any colour type; - reads it\n"
               "from standard input, and -o - writes the depth to standard output.\n"
               "\n",
               to);
    printOptionTable(to, optionTable);
    std::fputs("\n"
               "Exit status: 0 revealed, 1 the picture could not be read, decoded or\n"
               "written, 2 a usage error.\n",
               to);
}

int runRevealCommand(std::span<char* const> arguments) {
    RevealOptions options;
    if (const Complaint complaint = parseRevealOptions(arguments, options))
        return complain(*complaint + " (mirl reveal --help)", exitUsage);
    if (options.help) {
        printRevealUsage(stdout);
        return exitPlotted;
    }
    // PICTURE "-": standard input, kept as a file while it is read.
    struct CopyRemoval {
        ~CopyRemoval() { removeStandardInputCopy(); }
    } copyRemoval;
    std::string path = options.picture;
    if (options.picture == standardStreamName) {
        if (const Complaint complaint = copyStandardInput(path))
            return complain(*complaint, exitPlotFailed);
    }
    ColourPicture picture;
    std::string why;
    if (!readColourPng(path, picture, &why)) {
        // The copy is named as the user named it.
        if (const std::size_t at = why.find(path); path != options.picture && at != why.npos)
            why.replace(at, path.size(), "standard input");
        return complain(why, exitPlotFailed);
    }
    int patternWidth = options.patternWidth > 0 ? options.patternWidth : findPatternWidth(picture);
    // Cross-eyed, the repeat found is the background's, the nearest part's:
    // the farther parts repeat up to half as far again (a maximum elevation
    // of a third of the pattern, as the setup screen's default).
    if (options.crossEyed && options.patternWidth == 0)
        patternWidth = std::min(patternWidth * 3 / 2, largestPatternWidth);
    if (patternWidth <= 0)
        return complain("no repeating pattern found in " + options.picture +
                            " (name it with --pattern-width)",
                        exitPlotFailed);
    const DepthPicture depth = revealDepth(picture, patternWidth, options.crossEyed);
    // A picture of which no window matches (a depth map, a photograph) has
    // no depth to show: a black picture would pass for a flat one.
    if (depth.matched == 0)
        return complain("no depth found in " + options.picture + " at a repeat of " +
                            std::to_string(patternWidth) + " dots (is it a stereogram?)",
                        exitPlotFailed);
    std::array<uint32_t, 256> greys{};
    for (uint32_t k = 0; k < greys.size(); ++k) greys[k] = k * 0x010101u;
    const DisplayPicture dots{depth.width, depth.height, depth.greys.data(), greys.data()};
    if (!writePalettePng(*options.output, dots, &why)) return complain(why, exitPlotFailed);
    return exitPlotted;
}
