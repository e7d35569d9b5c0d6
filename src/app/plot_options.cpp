/*
 * Turns the words of a plot command line into checked settings. A single table of options serves
 * the command line reader, the setup screen's narrower reader, the application of one option by
 * name and the help text. Parsing fills a PlotOptions and refuses combinations that can be judged
 * from the options alone; checkPlotOptions then finds the device row and refuses what does not
 * suit that device, so it must run on options already parsed. Failures travel back as a Complaint,
 * where nullopt means accepted. The text helpers below also escape control characters in the
 * messages printed and read and write lengths on paper.
 */
#include "app/plot_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/view_options.h"
#include "depth/depth_rows.h"
#include "engine/stereogram.h"

namespace {

// How an option's value is applied, and the option's row (names, value,
// help lines, apply): the shape of every command's option table.
using OptionRow = OptionTableRow<PlotOptions>;
using ApplyOption = OptionRow::Apply;

// One of the setup screen's numeric fields, in its range.
template <int16_t PlotSettings::*Field, int Lowest, int Highest>
Complaint applyNumber(PlotOptions& options, const std::string& name, const std::string& value) {
    // The value is read as a long and tested against the bounds before it is narrowed. Lowest and
    // Highest must themselves fit int16_t, since the cast checks nothing. A refused value leaves
    // the field as it was.
    const std::optional<long> parsed = wholeNumberIn(value, Lowest, Highest);
    if (!parsed) return notANumberIn(name, Lowest, Highest, value);
    options.settings.*Field = static_cast<int16_t>(*parsed);
    return std::nullopt;
}

// The setup screen's pattern width or maximum elevation: dots as the field
// takes them, or a length on paper.
template <int16_t PlotSettings::*Field, std::optional<Length> PlotOptions::*LengthField>
Complaint applyDotsOrLength(PlotOptions& options, const std::string& name,
                            const std::string& value) {
    // The last character decides which kind of value was meant: 25mm ends in a letter and must be
    // a length, 400 must be a number of dots, and 25m gets the complaint about lengths. An empty
    // value has no last character to look at, so it goes to the number reader.
    if (!value.empty() && std::isalpha(static_cast<unsigned char>(value.back()))) {
        const std::optional<Length> length = parseLength(value);
        if (!length)
            return name + " wants dots from 0 to " + std::to_string(largestSetting) +
                   " or a length such as 25mm, not '" + value + "'";
        options.*LengthField = length;
        // Dots and length exclude each other, and the option given last wins: --pattern-width 400
        // --pattern-width 25mm leaves 0 dots and a length of 25000 micrometres. A stale dot count
        // would otherwise stand beside the length.
        options.settings.*Field = 0;
        return std::nullopt;
    }
    // The other half of that rule: a number of dots drops an earlier length. This happens before
    // the number is checked, so a refused number drops it too.
    options.*LengthField = std::nullopt;
    return applyNumber<Field, 0, largestSetting>(options, name, value);
}

template <std::optional<Length> PlotOptions::*Field>
Complaint applyLength(PlotOptions& options, const std::string& name, const std::string& value) {
    // A unit is compulsory here, unlike in applyDotsOrLength: a bare 150 is refused, because
    // parseLength takes the last two characters as the unit.
    const std::optional<Length> length = parseLength(value);
    if (!length) return name + " wants a length such as 150mm, 12.5cm or 6in, not '" + value + "'";
    options.*Field = length;
    return std::nullopt;
}

// PostScript's resolutions.
constexpr int fewestDots = 72;
constexpr int mostDots = 2400;

Complaint applyDotsPerInch(PlotOptions& options, const std::string& name,
                           const std::string& value) {
    const std::optional<long> parsed = wholeNumberIn(value, fewestDots, mostDots);
    if (!parsed) return notANumberIn(name, fewestDots, mostDots, value);
    // The field holds a value only when --dpi was given, and checkPlotOptions relies on that to
    // refuse the option for other devices.
    options.dotsPerInch = static_cast<int>(*parsed);
    return std::nullopt;
}

Complaint applyColours(PlotOptions& options, const std::string& name, const std::string& value) {
    // Typing --colors 2 and leaving the default of 2 give the same maxColors, so this flag is what
    // tells them apart; a texture without --colors gets a different number of colours.
    options.coloursGiven = true;
    return applyNumber<&PlotSettings::maxColors, 2, 256>(options, name, value);
}

constexpr ApplyOption applyTexture = applyPath<PlotOptions, &PlotOptions::texture>;

// The name is stored as typed and looked up only in chooseRow, once all options are read. That
// lets --resolution stand before --device on the command line.
Complaint applyDevice(PlotOptions& options, const std::string&, const std::string& value) {
    options.device = value;
    return std::nullopt;
}

Complaint applyResolution(PlotOptions& options, const std::string&, const std::string& value) {
    options.resolution = value;
    return std::nullopt;
}

// parseSetupScreenOptions recognises the output, device and resolution rows by comparing their
// apply pointers with this one, applyDevice and applyResolution. A row switched to another
// function would silently change the complaint the user sees.
constexpr ApplyOption applyOutput = applyPath<PlotOptions, &PlotOptions::output>;

// The names of the syntheses, as --algorithm takes them.
struct AlgorithmName {
    const char* name;
    PlotAlgorithm algorithm;
};
constexpr AlgorithmName algorithmNames[] = {
    {"classic", PlotAlgorithm::classic},
    {"symmetric", PlotAlgorithm::symmetric},
};

// Case is ignored, so Symmetric works as well as symmetric. A new synthesis needs its row in
// algorithmNames, and the complaint below spells out the accepted names by hand, so it must be
// changed along with them.
Complaint applyAlgorithm(PlotOptions& options, const std::string& name, const std::string& value) {
    for (const AlgorithmName& known : algorithmNames)
        if (sameTextIgnoringCase(value, known.name)) {
            options.algorithm = known.algorithm;
            return std::nullopt;
        }
    return name + " wants classic or symmetric, not '" + value + "'";
}

constexpr ApplyOption applyLandscape = applyFlag<PlotOptions, &PlotOptions::landscape>;
constexpr ApplyOption applyCrossEyed = applyFlag<PlotOptions, &PlotOptions::crossEyed>;
constexpr ApplyOption applyHelp = applyFlag<PlotOptions, &PlotOptions::help>;
constexpr ApplyOption applyVersion = applyFlag<PlotOptions, &PlotOptions::version>;

// Every option of `mirl plot`, in the order of the help text.
constexpr OptionRow optionRows[] = {
    {"--pattern-width", nullptr, "N",
     "0 to 8000; 0: the file's width / 8 (default 0);\n"
     "or a length on paper for a printer (25mm, 1in)",
     applyDotsOrLength<&PlotSettings::patternWidth, &PlotOptions::patternLength>},
    {"--max-elevation", nullptr, "N",
     "0 to 8000, not above the pattern width;\n0: the pattern width / 3 (default 0);\n"
     "or a length on paper for a printer (5mm)",
     applyDotsOrLength<&PlotSettings::maxElevation, &PlotOptions::elevationLength>},
    {"--colors", nullptr, "N",
     "2 to 256 (default 2; with --texture the device's); a\n"
     "texture is dithered to 2 (black and white) or reduced\n"
     "to fewer than 256",
     applyColours},
    {"--seed", nullptr, "N", "0 to 32767 (default 0); with --texture, where the\ntile starts",
     applyNumber<&PlotSettings::seed, 0, 32767>},
    {"--algorithm", nullptr, "NAME",
     "classic (the setup screen's, the default) or symmetric:\n"
     "links symmetric about each point, hidden surfaces\n"
     "removed, no echoes; the map unshifted",
     applyAlgorithm},
    {"--texture", nullptr, "TILE.png",
     "the pattern's colours from the picture TILE.png,\n"
     "repeated across and down, instead of random dots",
     applyTexture},
    {"--device", nullptr, "NAME", "a device as its menu names it (below; case ignored)",
     applyDevice},
    {"--resolution", nullptr, "NAME", "one of its resolutions (default: the first)",
     applyResolution},
    {"--landscape", nullptr, nullptr, "a printer's picture turned a quarter on the page",
     applyLandscape},
    {"--size", nullptr, "LENGTH",
     "a printer's picture this wide on paper (150mm, 12.5cm,\n"
     "6in), on the printer's own dots; with no pattern width\n"
     "the pattern is half the eye separation, the maximum\n"
     "elevation a fifth of the pattern",
     applyLength<&PlotOptions::size>},
    {"--eye-separation", nullptr, "LENGTH", "with --size: the viewer's eyes apart (default 63.5mm)",
     applyLength<&PlotOptions::eyeSeparation>},
    {"--dpi", nullptr, "N",
     "Generic Postscript's page at N dots per inch, 72 to\n"
     "2400 (default 720): one picture dot a printer dot",
     applyDotsPerInch},
    {"--cross-eyed", nullptr, nullptr,
     "the depth inside out (as the inverted map), for viewing\nby crossing the eyes",
     applyCrossEyed},
    {"-o", "--output", "PATH",
     "a printer's page in its language to PATH (default: the\n"
     "printer port, MIRL_LPT1 or LPT1.PRN); a display's whole\n"
     "frame as a PNG picture (PATH.png); with no --device,\n"
     "PATH.png is the picture at the file's own size;\n"
     "- or /dev/stdout: standard output. Also -oPATH",
     applyOutput},
    {"--text", nullptr, "WORDS",
     "raised letters as the map instead of a FILE, as mirl\ndepth --text makes them ('\\n': a new "
     "line)",
     applyWords<PlotOptions, &PlotOptions::text>},
    {"--font", nullptr, "NAME", "with --text: the letters' font (a fontconfig name or a\nfile)",
     applyWords<PlotOptions, &PlotOptions::font>},
    {"--rotate", nullptr, "X,Y,Z",
     "a model or the text turned X, Y, Z degrees (as mirl\ndepth --rotate)",
     viewoptions::applyRotate<PlotOptions, &PlotOptions::view>},
    {"--perspective", nullptr, "FOV", "a model or the text seen in perspective, FOV degrees\nwide",
     viewoptions::applyPerspective<PlotOptions, &PlotOptions::view>},
    {"--depth-range", nullptr, "MM",
     "a model's depth over MM millimetres behind its nearest\npoint (as mirl depth --depth-range)",
     viewoptions::applyDepthRange<PlotOptions, &PlotOptions::view>},
    {"--help", "-h", nullptr, "this text", applyHelp},
    {"--version", nullptr, nullptr, "the version", applyVersion},
};

// --help and --version: nothing more is read or checked.
constexpr OptionTable<PlotOptions> optionTable{
    optionRows, &PlotOptions::file, "file", true,
    [](const PlotOptions& options) { return options.help || options.version; }};

// Whether `words` (one or more, blank-separated) stand in `name` as whole
// words, in order, case ignored.
bool holdsWords(std::string_view name, std::string_view words) {
    // An empty value names no resolution. It has to be refused here, because the loop could find
    // an empty match beside a blank at either end of a name.
    if (words.empty()) return false;
    // Adding the sizes, instead of subtracting them, keeps the unsigned arithmetic from wrapping
    // when the words are longer than the name; the loop then simply does not run.
    for (std::size_t at = 0; at + words.size() <= name.size(); ++at) {
        const bool starts = at == 0 || name[at - 1] == ' ';
        const std::size_t end = at + words.size();
        // Both ends must fall on a blank or on an edge of the name. In "SVGA 640x480" the words
        // 640x480 match at position 5 and end with the name, while 640x48 fails because a 0
        // follows it.
        const bool ends = end == name.size() || name[end] == ' ';
        if (starts && ends && sameTextIgnoringCase(name.substr(at, words.size()), words))
            return true;
    }
    return false;
}

// The device table row the options name, or -1 with the complaint.
int chooseRow(const PlotOptions& options, Complaint& complaint) {
    // A device has one table row for each resolution. Stopping at the first row with its name
    // makes that row's resolution the default when none is given.
    int first = -1;
    for (int entry = 0; entry < deviceCount && first < 0; ++entry)
        if (sameTextIgnoringCase(DeviceTable[entry].deviceName, *options.device)) first = entry;
    if (first < 0) {
        complaint = "no device named '" + *options.device + "' (mirl plot --help lists them)";
        return -1;
    }
    if (!options.resolution) return first;
    // The index is tested before the table is read, so a device in the last group does not run
    // past the end. The scans stop at the first row of another group, which means the rows of a
    // group must stay next to each other in the table.
    const auto inGroup = [first](int entry) {
        return entry < deviceCount && DeviceTable[entry].group == DeviceTable[first].group;
    };
    // Whole names are tried before partial ones, so that a full name which also stands inside a
    // longer one picks its own row and is not reported as ambiguous.
    for (int entry = first; inGroup(entry); ++entry)
        if (sameTextIgnoringCase(DeviceTable[entry].resolutionName, *options.resolution))
            return entry;
    // Else the one resolution whose name holds the words given ("640x480"
    // for "SVGA 640x480", "300x300" for "300x300 dpi").
    int found = -1;
    std::string named;
    for (int entry = first; inGroup(entry); ++entry) {
        if (!holdsWords(DeviceTable[entry].resolutionName, *options.resolution)) continue;
        named += std::string(named.empty() ? "" : ", ") + DeviceTable[entry].resolutionName;
        // This one variable carries three answers: -1 for no match, a row index for exactly one,
        // and deviceCount, which is no valid index, for more than one. With matches at rows 4 and
        // 6 it goes from -1 to 4 to deviceCount and stays there, while the loop goes on collecting
        // names for the complaint.
        found = found < 0 ? entry : deviceCount;
    }
    if (found >= 0 && found < deviceCount) return found;
    complaint = std::string(DeviceTable[first].deviceName) +
                (found < 0 ? " has no resolution '" + *options.resolution + "'"
                           : " has more than one resolution '" + *options.resolution +
                                 "' names: " + named) +
                " (mirl plot --help lists them)";
    return -1;
}

} // namespace

namespace {

bool endsWithPng(std::string_view path) {
    // The length must exceed four, so a bare .png with no name before it does not count, while
    // a.png does.
    return path.size() > 4 && sameTextIgnoringCase(path.substr(path.size() - 4), ".png");
}

} // namespace

bool takesPicture(std::string_view path) {
    // Paths under /dev/ and the standard stream have no extension to judge by, so they are
    // accepted as they are.
    return endsWithPng(path) || path == standardStreamName || path.starts_with("/dev/");
}

namespace {

// The length of the well-formed UTF-8 sequence of more than one byte at
// `at`, else 0 (a lone byte: ASCII, a stray continuation, a bad lead, a
// sequence cut short).
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // C0 and C1 could only begin overlong forms of ASCII, and F5 and above would lie past
    // U+10FFFF, so these leads count as lone bytes.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // The length is checked against the end of the text first, since the loop below reads every
    // following byte of the sequence.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
    return length;
}

// Whether the byte, standing alone, is a control: C0, DEL, or an 8-bit C1
// (0x80-0x9F), which terminals that take 8-bit controls act on.
bool isLoneControl(unsigned char byte) {
    // This test is meant for bytes outside a UTF-8 sequence. The letter À is C3 80, and its second
    // byte taken alone would look like a control.
    return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

// Common controls get their familiar short forms and the rest two hexadecimal digits: 0x07 becomes
// \x07, and 0x9B becomes \x9b from its high half 9 and low half b.
void appendEscaped(std::string& shown, unsigned char byte) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    switch (byte) {
    case 0x1B:
        shown += "\\e";
        break;
    case '\n':
        shown += "\\n";
        break;
    case '\r':
        shown += "\\r";
        break;
    case '\t':
        shown += "\\t";
        break;
    default:
        shown += "\\x";
        shown += hexDigits[byte >> 4];
        shown += hexDigits[byte & 0xF];
    }
}

} // namespace

// Makes text fit to show on a terminal: the escape byte in a file name comes out as the two
// visible characters \e, while accented letters pass unchanged. Backslashes already in the text
// are not doubled, so the result is for reading and cannot be turned back reliably.
std::string escapeControls(std::string_view text) {
    std::string shown;
    for (std::size_t k = 0; k < text.size();) {
        const std::size_t sequence = utf8SequenceAt(text, k);
        if (sequence == 0) {
            const auto byte = static_cast<unsigned char>(text[k]);
            if (isLoneControl(byte))
                appendEscaped(shown, byte);
            else
                shown += text[k];
            // A byte that begins no sequence is consumed by itself, so malformed text still moves
            // forward and the byte after it gets its own chance to start a sequence.
            ++k;
            continue;
        }
        // The C1 controls in UTF-8 (U+0080-U+009F: C2 80 to C2 9F).
        const bool c1 = sequence == 2 && static_cast<unsigned char>(text[k]) == 0xC2 &&
                        static_cast<unsigned char>(text[k + 1]) <= 0x9F;
        // A sequence is copied whole without testing its bytes one by one. For a C1 control both
        // bytes are escaped, so C2 9B is shown as \xc2\x9b.
        for (std::size_t b = 0; b < sequence; ++b) {
            if (c1)
                appendEscaped(shown, static_cast<unsigned char>(text[k + b]));
            else
                shown += text[k + b];
        }
        k += sequence;
    }
    return shown;
}

// Hands the status back so that a caller can report and return in one statement. The whole line is
// escaped because complaints quote what the user typed; a newline inside a file name therefore
// cannot split the message in two.
int complain(const std::string& line, int status) {
    std::fprintf(stderr, "mirl: %s\n", escapeControls(line).c_str());
    return status;
}

int printedStatus() {
    // Output may still sit in the buffer, so a full disk can show up only when it is flushed.
    // ferror adds the failures of earlier writes, which a successful flush would not reveal.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return exitPlotted;
    return complain(std::string("cannot write standard output: ") + std::strerror(errno),
                    exitPlotFailed);
}

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Equal sizes are required first, which also keeps b[k] within bounds below. The casts matter
    // because tolower is undefined for negative char values other than EOF.
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) !=
            std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

// Reads the arguments and checks only how the options fit one another; whether the device exists
// and suits them is left to checkPlotOptions.
Complaint parsePlotOptions(std::span<char* const> arguments, PlotOptions& options) {
    bool haveFile = false;
    if (Complaint complaint = readOptions(optionTable, arguments, options, haveFile))
        return complaint;
    // Returns ahead of the checks below, so that asking for help does not bring a complaint about
    // a missing file.
    if (options.help || options.version) return std::nullopt;
    if (options.text && haveFile) return "plot wants a FILE or --text, not both";
    if (options.font && !options.text) return "--font goes with --text";
    // Turning, perspective and depth range act on a model or on letters, so a file must have a
    // model's name for them to be accepted. Without a file or --text this complaint comes before
    // the one about the missing file.
    if (!isPlainView(options.view) && !options.text && !(haveFile && isModelName(options.file)))
        return "--rotate, --perspective and --depth-range are for a model or --text";
    // With --text there is no file to look for, so the two checks on the file name must not be
    // reached.
    if (options.text) return std::nullopt;
    if (!haveFile) return "plot wants a FILE";
    if (options.file.find_first_of("*?") != std::string::npos)
        return "the file name has a wildcard: name one file";
    return std::nullopt;
}

namespace {

// The options the setup screen takes, for every plot of its run.
constexpr std::string_view setupScreenOptions[] = {"--algorithm",      "--texture", "--size",
                                                   "--eye-separation", "--dpi",     "--cross-eyed",
                                                   "--landscape",      "--help",    "--version"};

// Compares the row's first name, so an option found by its short form, such as -h, is judged as
// --help.
bool takenBySetupScreen(const OptionRow& row) {
    for (const std::string_view name : setupScreenOptions)
        if (name == row.name) return true;
    return false;
}

// The options of a model's or the text's map, which the setup screen,
// loading depth maps, has no use for.
constexpr std::string_view depthMapOptions[] = {"--text", "--font", "--rotate", "--perspective",
                                                "--depth-range"};
bool makesADepthMap(const OptionRow& row) {
    for (const std::string_view name : depthMapOptions)
        if (name == row.name) return true;
    return false;
}

} // namespace

// Works in two passes over the same arguments. The first only looks at names, to explain why an
// option of mirl plot has no place here; the second applies the options through the same reader as
// mirl plot, so values obey the same ranges.
Complaint parseSetupScreenOptions(std::span<char* const> arguments, PlotOptions& options) {
    // First every option named, before any is applied: one of mirl plot's
    // that the setup screen does not take is told as such.
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string argument = arguments[k];
        if (argument == "--") break;
        // A file name is passed over here and refused after the second pass, where the complaint
        // can quote it.
        if (isOperand(argument, false)) continue;
        // The path may be joined to -o with no equals sign, as in -oPATH, so that form is cut down
        // to its name by hand.
        const std::string name =
            argument.starts_with("-o") ? "-o" : splitOptionArgument(argument).name;
        const OptionRow* row = findOptionRow(optionTable, name);
        if (!row) continue; // the reader's own complaint
        // Asked before the general test, which would refuse these options too but with the wrong
        // advice: the setup screen has no field for them.
        if (makesADepthMap(*row))
            return name + " is an option of mirl plot and mirl depth; the setup screen loads the "
                          "map mirl depth makes";
        if (!takenBySetupScreen(*row))
            return name + " is an option of mirl plot; the setup screen " +
                   (row->apply == applyOutput || row->apply == applyDevice ||
                            row->apply == applyResolution
                        ? "asks for the device itself"
                        : "has a field for it");
        // When the value is an argument of its own it is stepped over, so that a value beginning
        // with a dash is not taken for an option. A value after an equals sign is part of this
        // argument and needs no step.
        if (row->valueName && argument.find('=') == std::string::npos) ++k;
    }
    bool haveFile = false;
    if (Complaint complaint = readOptions(optionTable, arguments, options, haveFile))
        return complaint;
    if (options.help || options.version) return std::nullopt;
    if (haveFile) return "the setup screen takes no file: mirl plot " + options.file + " plots it";
    if (options.eyeSeparation && !options.size) return "--eye-separation goes with --size";
    return std::nullopt;
}

// Applies one option outside a command line, through the same row functions, so its ranges and
// complaints are those of the command line. Checks between options are not made here.
Complaint applyPlotOption(PlotOptions& options, const std::string& name, const std::string& value) {
    const OptionRow* row = findOptionRow(optionTable, name);
    if (!row) return unknownOption(name);
    return row->apply(options, name, value);
}

Complaint checkPlotOptions(const PlotOptions& options, PlotRequest& request) {
    // The request is reset before anything is checked, so nothing from an earlier use survives.
    // After a complaint it is only partly filled and should not be run.
    request = PlotRequest{};
    request.options = options;
    // Without a device the only possible result is a picture file, so an output that takes a
    // picture becomes compulsory.
    if (!options.device && (!options.output || !takesPicture(*options.output)))
        return "name a --device, or -o NAME.png for the picture at the file's own size";
    if (options.resolution && !options.device) return "--resolution is for a --device";
    // With no device the lookup is skipped and request.row stays as PlotRequest made it; the
    // printer tests below then read that row.
    request.ownSize = !options.device;
    if (!request.ownSize) {
        Complaint complaint;
        request.entry = chooseRow(options, complaint);
        if (request.entry < 0) return complaint;
        request.row = DeviceTable[request.entry];
    }
    if (!request.row.isPrinter && !options.output)
        return "a display's picture needs -o NAME.png (no window opens)";
    if (!request.row.isPrinter && options.landscape) return "--landscape is for printers";
    // Only one culprit is named, in the order size, dpi, eye separation. The last wording is left
    // for a pattern width or elevation given as a length.
    if (!request.row.isPrinter && options.onPaperGeometry())
        return std::string(options.size            ? "--size"
                           : options.dotsPerInch   ? "--dpi"
                           : options.eyeSeparation ? "--eye-separation"
                                                   : "a length on paper") +
               " is for printers";
    if (options.dotsPerInch && !sameTextIgnoringCase(request.row.driverName, "PSBGI"))
        return "--dpi is for Generic Postscript";
    if (options.eyeSeparation && !options.size) return "--eye-separation goes with --size";
    // The output can be dereferenced here because a display without one has already been refused
    // above. Moving this check ahead of that one would read an empty optional.
    if (!request.row.isPrinter && !takesPicture(*options.output))
        return "a display's picture is a PNG: -o NAME.png";
    return std::nullopt;
}

namespace {

struct UnitName {
    LengthUnit unit;
    const char* name;
    long micrometres; // one unit
    long step;        // what a width is told to
    int decimals;
};
// In each row the step is one unit of the last decimal shown: 1000 micrometres is 0.1 cm with one
// decimal, and 254 is 0.01 inch with two. lengthText depends on this, so step and decimals must
// change together.
constexpr UnitName unitNames[] = {
    {LengthUnit::mm, "mm", 1000, 1000, 0},
    {LengthUnit::cm, "cm", 10000, 1000, 1},
    {LengthUnit::in, "in", micrometresPerInchOnPaper, 254, 2},
};
constexpr long longestLength_um = 2000000; // the largest custom paper

const UnitName& unitNamed(LengthUnit unit) {
    for (const UnitName& named : unitNames)
        if (named.unit == unit) return named;
    // The fallback gives the function a valid reference to return even for a unit that has no row;
    // millimetres come first in the table and so serve as the default.
    return unitNames[0];
}

} // namespace

std::optional<Length> parseLength(std::string_view text) {
    // The shortest length is one digit and a two-letter unit, such as 5mm. The check also keeps
    // the subtractions below from wrapping.
    if (text.size() < 3) return std::nullopt;
    const std::string_view unitText = text.substr(text.size() - 2);
    const std::string number(text.substr(0, text.size() - 2));
    for (const UnitName& named : unitNames) {
        if (!sameTextIgnoringCase(unitText, named.name)) continue;
        // Digits with at most one point among them, read without the
        // locale: a whole number of tenths of a micrometre.
        int points = 0, digits = 0, decimals = 0;
        double value = 0;
        for (char c : number) {
            if (c == '.') {
                ++points;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                ++digits;
                if (points > 0) ++decimals;
                // The point is skipped while the digits build a whole number: 12.5 gives 125 with
                // one decimal. Signs, blanks and exponents are refused, so "25 mm" with a blank is
                // not accepted.
                value = value * 10 + (c - '0');
            } else {
                return std::nullopt;
            }
        }
        // At least one digit is needed, but it may stand on either side of the point, so .5in is
        // accepted. Twelve digits at most keep the whole number exact in a double.
        if (points > 1 || digits == 0 || digits > 12) return std::nullopt;
        // Puts the point back: 125 with one decimal becomes 12.5, which in cm makes 125000
        // micrometres.
        for (int k = 0; k < decimals; ++k) value /= 10;
        const double micrometres = value * static_cast<double>(named.micrometres);
        // Zero is refused along with anything under a micrometre, and 2001mm is too long. Testing
        // before rounding also ensures that the result fits a long.
        if (!(micrometres >= 1 && micrometres <= static_cast<double>(longestLength_um)))
            return std::nullopt;
        return Length{std::lround(micrometres), named.unit};
    }
    return std::nullopt;
}

long lengthStep(LengthUnit unit) {
    return unitNamed(unit).step;
}

std::string lengthText(long micrometres, LengthUnit unit) {
    // A unit's step is one of its last decimals: the steps are the digits.
    const UnitName& named = unitNamed(unit);
    // The division drops what is smaller than a step: 63500 micrometres is 63 mm, 6.3 cm or 2.50
    // in.
    std::string digits = std::to_string(micrometres / named.step);
    if (named.decimals > 0) {
        const auto decimals = static_cast<std::size_t>(named.decimals);
        // Short numbers are padded so that a digit stands before the point. In inches 1016
        // micrometres makes 4 steps; two zeros in front give 004, and the point then makes it
        // 0.04.
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, ".");
    }
    return digits + " " + named.name;
}

void printPlotUsage(FILE* to) {
    std::fputs(
        "Usage: mirl                      the setup screen, in a terminal\n"
        "       mirl [OPTIONS]            the setup screen with --algorithm, --texture,\n"
        "                                 --cross-eyed, --size, --eye-separation, --dpi or\n"
        "                                 --landscape in force for every plot\n"
        "       mirl plot FILE [OPTIONS]  the same plot without the setup screen\n"
        "       mirl reveal PICTURE.png -o DEPTH.png [--pattern-width N]\n"
        "                                 the depth a stereogram holds (mirl reveal --help)\n"
        "       mirl animate FRAMES... -o OUT | --show\n"
        "                                 a stereogram that moves, from depth maps\n"
        "                                 (mirl animate --help)\n"
        "       mirl check STEREOGRAM.png DEPTH.png [--pattern-width N --max-elevation M]\n"
        "                                 how truly it shows its map (mirl check --help)\n"
        "       mirl depth MODEL -o DEPTH.png [OPTIONS]\n"
        "                                 a depth map of a 3D model or text (mirl depth --help)\n"
        "       mirl --help | --version\n"
        "\n"
        "FILE is an elevation file (.RAW), a 256-colour PCX picture or a PNG depth map,\n"
        "or a 3D model (.obj, .stl, .gltf, .glb) rendered as mirl depth renders it.\n"
        "\n"
        "Options of mirl plot (the setup screen's fields, ranges and defaults):\n",
        to);
    // The option list is printed from the table the parser reads, so a new row shows up in the
    // help without further work. The usage lines above are written by hand and need their own
    // edits.
    printOptionTable(to, optionTable);
    std::fputs("\nDevices and their resolutions:\n", to);
    for (int entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        // A device's name starts a line where the group changes, and its resolutions follow,
        // separated by commas. The tests for the first and last entry come before the neighbour is
        // read, which keeps the index inside the table.
        const bool first = entry == 0 || DeviceTable[entry - 1].group != row.group;
        const bool last = entry == deviceCount - 1 || DeviceTable[entry + 1].group != row.group;
        if (first) std::fprintf(to, "  %-20s ", row.deviceName);
        std::fprintf(to, "%s%s", row.resolutionName, last ? "\n" : ", ");
    }
    std::fputs("\nExit status: 0 plotted, 1 the plot failed, 2 a usage error.\n", to);
}
