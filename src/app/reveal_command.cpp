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
#include <vector>

#include "app/option_table.h"
#include "app/plot_options.h"
#include "app/standard_input.h"
#include "engine/colour_png.h"
#include "engine/stereogram_reveal.h"
#include "platform/graphics.h"
#include "platform/png_picture.h"

namespace {

constexpr int largestPatternWidth = 8000;

struct RevealOptions {
    std::string picture;
    std::optional<std::string> output;
    std::optional<std::string> mask;
    int patternWidth = 0; // 0: found from the picture
    bool crossEyed = false;
    bool help = false;
};

// The picture's repeat: a whole number of dots, 0 to largestPatternWidth.
Complaint applyPatternWidth(RevealOptions& options, const std::string& name,
                            const std::string& value) {
    const std::optional<long> width = wholeNumberIn(value, 0, largestPatternWidth);
    if (!width) return notANumberIn(name, 0, largestPatternWidth, value);
    options.patternWidth = static_cast<int>(*width);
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
    {"--mask", nullptr, "PATH",
     "also a PNG of the same size, white where nothing\n"
     "matched (the depth picture's black there is no depth),\n"
     "black where a depth was found",
     applyPath<RevealOptions, &RevealOptions::mask>},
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
    std::fputs("Usage: mirl reveal PICTURE.png -o DEPTH.png [--mask MASK.png] [--pattern-width N]\n"
               "                  [--cross-eyed]\n"
               "\n"
               "The depth a single-image stereogram holds (any program's, for wall-eyed\n"
               "viewing) as a grey picture of its size: 0 farthest to 255 nearest found,\n"
               "0 where nothing matches (--mask tells the two apart). PICTURE is a PNG of\n"
               "any colour type, random dots in any number of colours or a texture; -\n"
               "reads it from standard input, and -o - writes the depth to standard\n"
               "output. The repeat found is the farthest level's; where the picture fits\n"
               "another as well (half or twice it) nothing is written: name it with\n"
               "--pattern-width.\n"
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
        return printedStatus();
    }
    // PICTURE "-": standard input, kept as a file while it is read.
    struct CopyRemoval {
        ~CopyRemoval() { removeRunFolder(); }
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
    int patternWidth = options.patternWidth;
    if (patternWidth == 0) {
        // The repeat found is the farthest level's: for a picture made to be
        // viewed cross-eyed the nearest part's, every other one within it.
        const PictureRepeat repeat = findRepeat(picture);
        if (repeat.width > 0 && repeat.rival > 0)
            return complain(
                "the repeat of " +
                    (path != options.picture ? std::string("standard input") : options.picture) +
                    " is uncertain (" + std::to_string(repeat.width) + " or " +
                    std::to_string(repeat.rival) + " dots): name it with --pattern-width",
                exitPlotFailed);
        patternWidth = repeat.width;
    }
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
    if (options.mask) {
        std::vector<uint8_t> unmatched(depth.found.size());
        for (std::size_t at = 0; at < unmatched.size(); ++at)
            unmatched[at] = depth.found[at] ? 0 : 1;
        constexpr std::array<uint32_t, 2> blackWhite{0x000000, 0xFFFFFF};
        const DisplayPicture mask{depth.width, depth.height, unmatched.data(), blackWhite.data()};
        if (!writePalettePng(*options.mask, mask, &why)) return complain(why, exitPlotFailed);
    }
    return exitPlotted;
}
