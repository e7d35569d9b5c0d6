#include "app/plot_options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

// The file field takes at most 60 characters.
constexpr std::size_t longestFileName = sizeof PlotSettings::fileName - 1;
// The help text's first column: two blanks, then the option and its value
// in this many characters.
constexpr int helpNameWidth = 19;

// How an option's value is applied. `name` is the option as typed (for the
// complaint), `value` its value ("" for a flag).
using ApplyOption = Complaint (*)(PlotOptions& options, const std::string& name,
                                  const std::string& value);

struct OptionRow {
    const char* name;
    const char* alias;     // another name, not shown in the help (or nullptr)
    const char* valueName; // nullptr: a flag, without a value
    const char* help;      // its lines, '\n' between them
    ApplyOption apply;
};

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

// One of the setup screen's numeric fields, in its range.
template <int16_t PlotSettings::*Field, int Lowest, int Highest>
Complaint applyNumber(PlotOptions& options, const std::string& name, const std::string& value) {
    const std::optional<long> parsed = parseNumber(value);
    if (!parsed || *parsed < Lowest || *parsed > Highest)
        return name + " wants a number from " + std::to_string(Lowest) + " to " +
               std::to_string(Highest) + ", not '" + value + "'";
    options.settings.*Field = static_cast<int16_t>(*parsed);
    return std::nullopt;
}

Complaint applyColours(PlotOptions& options, const std::string& name, const std::string& value) {
    options.coloursGiven = true;
    return applyNumber<&PlotSettings::maxColors, 2, 256>(options, name, value);
}

Complaint applyTexture(PlotOptions& options, const std::string& name, const std::string& value) {
    if (value.empty()) return name + " wants a path";
    options.texture = value;
    return std::nullopt;
}

Complaint applyDevice(PlotOptions& options, const std::string&, const std::string& value) {
    options.device = value;
    return std::nullopt;
}

Complaint applyResolution(PlotOptions& options, const std::string&, const std::string& value) {
    options.resolution = value;
    return std::nullopt;
}

Complaint applyOutput(PlotOptions& options, const std::string& name, const std::string& value) {
    if (value.empty()) return name + " wants a path";
    options.output = value;
    return std::nullopt;
}

// The names of the syntheses, as --algorithm takes them.
struct AlgorithmName {
    const char* name;
    PlotAlgorithm algorithm;
};
constexpr AlgorithmName algorithmNames[] = {
    {"classic", PlotAlgorithm::classic},
    {"symmetric", PlotAlgorithm::symmetric},
};

Complaint applyAlgorithm(PlotOptions& options, const std::string& name, const std::string& value) {
    for (const AlgorithmName& known : algorithmNames)
        if (sameTextIgnoringCase(value, known.name)) {
            options.algorithm = known.algorithm;
            return std::nullopt;
        }
    return name + " wants classic or symmetric, not '" + value + "'";
}

Complaint applyLandscape(PlotOptions& options, const std::string&, const std::string&) {
    options.landscape = true;
    return std::nullopt;
}

Complaint applyHelp(PlotOptions& options, const std::string&, const std::string&) {
    options.help = true;
    return std::nullopt;
}

// Every option of `mirl plot`, in the order of the help text.
constexpr OptionRow optionRows[] = {
    {"--pattern-width", nullptr, "N", "0 to 8000; 0: the file's width / 8 (default 0)",
     applyNumber<&PlotSettings::patternWidth, 0, 8000>},
    {"--max-elevation", nullptr, "N",
     "0 to 8000, not above the pattern width;\n0: the pattern width / 3 (default 0)",
     applyNumber<&PlotSettings::maxElevation, 0, 8000>},
    {"--colors", nullptr, "N", "2 to 256 (default 2; with --texture the device's)", applyColours},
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
    {"-o", "--output", "PATH",
     "a printer's page in its language to PATH (default: the\n"
     "printer port, MIRL_LPT1 or LPT1.PRN); a display's whole\n"
     "frame as a PNG picture; with no --device, PATH.png is\n"
     "the picture at the file's own size",
     applyOutput},
    {"--help", "-h", nullptr, "this text", applyHelp},
};

const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : optionRows)
        if (name == row.name || (row.alias && name == row.alias)) return &row;
    return nullptr;
}

bool endsWithPng(std::string_view path) {
    return path.size() > 4 && sameTextIgnoringCase(path.substr(path.size() - 4), ".png");
}

// The device table row the options name, or -1 with the complaint.
int chooseRow(const PlotOptions& options, Complaint& complaint) {
    int first = -1;
    for (int entry = 0; entry < deviceCount && first < 0; ++entry)
        if (sameTextIgnoringCase(DeviceTable[entry].deviceName, *options.device)) first = entry;
    if (first < 0) {
        complaint = "no device named '" + *options.device + "' (mirl plot --help lists them)";
        return -1;
    }
    if (!options.resolution) return first;
    for (int entry = first;
         entry < deviceCount && DeviceTable[entry].group == DeviceTable[first].group; ++entry)
        if (sameTextIgnoringCase(DeviceTable[entry].resolutionName, *options.resolution))
            return entry;
    complaint = std::string(DeviceTable[first].deviceName) + " has no resolution '" +
                *options.resolution + "' (mirl plot --help lists them)";
    return -1;
}

void printOptionHelp(FILE* to, const OptionRow& row) {
    std::string left = row.name;
    if (row.valueName) left = left + " " + row.valueName;
    std::fprintf(to, "  %-*s", helpNameWidth, left.c_str());
    for (const char* line = row.help; *line != '\0';) {
        const char* end = line;
        while (*end != '\0' && *end != '\n') ++end;
        if (line != row.help) std::fprintf(to, "  %-*s", helpNameWidth, "");
        std::fprintf(to, "%.*s\n", static_cast<int>(end - line), line);
        line = *end == '\n' ? end + 1 : end;
    }
}

} // namespace

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(a[k])) !=
            std::tolower(static_cast<unsigned char>(b[k])))
            return false;
    return true;
}

Complaint parsePlotOptions(std::span<char* const> arguments, PlotOptions& options) {
    bool optionsEnded = false;
    bool haveFile = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string argument = arguments[k];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            if (haveFile) return "one file at a time: '" + argument + "' is one too many";
            options.file = argument;
            haveFile = true;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name value" or "--name=value"; a flag takes no value.
        std::string name = argument;
        std::optional<std::string> value;
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const OptionRow* row = findOption(name);
        if (!row || (!row->valueName && value)) return "unknown option '" + argument + "'";
        if (row->valueName && !value) {
            if (k + 1 >= arguments.size()) return name + " wants a value";
            value = arguments[++k];
        }
        if (Complaint complaint = row->apply(options, name, value.value_or(""))) return complaint;
        if (options.help) return std::nullopt;
    }
    if (!haveFile) return "plot wants a FILE";
    if (options.file.size() > longestFileName)
        return "the file name is longer than the file field's " + std::to_string(longestFileName) +
               " characters";
    if (options.file.find_first_of("*?") != std::string::npos)
        return "the file name has a wildcard: name one file";
    return std::nullopt;
}

Complaint checkPlotOptions(const PlotOptions& options, PlotRequest& request) {
    request = PlotRequest{};
    request.options = options;
    if (!options.device && (!options.output || !endsWithPng(*options.output)))
        return "name a --device, or -o NAME.png for the picture at the file's own size";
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
    return std::nullopt;
}

void printPlotUsage(FILE* to) {
    std::fputs(
        "Usage: mirl                      the setup screen, in a terminal\n"
        "       mirl plot FILE [OPTIONS]  the same plot without the setup screen\n"
        "       mirl reveal PICTURE.png -o DEPTH.png [--pattern-width N]\n"
        "                                 the depth a stereogram holds (mirl reveal --help)\n"
        "       mirl --help | --version\n"
        "\n"
        "FILE is an elevation file (.RAW), a 256-colour PCX picture or a PNG depth map.\n"
        "\n"
        "Options of mirl plot (the setup screen's fields, ranges and defaults):\n",
        to);
    for (const OptionRow& row : optionRows) printOptionHelp(to, row);
    std::fputs("\nDevices and their resolutions:\n", to);
    for (int entry = 0; entry < deviceCount; ++entry) {
        const DeviceEntry& row = DeviceTable[entry];
        const bool first = entry == 0 || DeviceTable[entry - 1].group != row.group;
        const bool last = entry == deviceCount - 1 || DeviceTable[entry + 1].group != row.group;
        if (first) std::fprintf(to, "  %-20s ", row.deviceName);
        std::fprintf(to, "%s%s", row.resolutionName, last ? "\n" : ", ");
    }
    std::fputs("\nExit status: 0 plotted, 1 the plot failed, 2 a usage error.\n", to);
}
