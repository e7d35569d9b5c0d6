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

#include "app/app_state.h"
#include "devices/device_table.h"

// Exit statuses of the command line.
inline constexpr int exitPlotted = 0;
inline constexpr int exitPlotFailed = 1; // the file, the settings, the device or the port
inline constexpr int exitUsage = 2;      // the arguments

// A usage error: its one line (without "mirl: "), or nothing.
using Complaint = std::optional<std::string>;

// What the arguments say, as they say it.
struct PlotOptions {
    std::string file;
    PlotSettings settings{"", 0, 0, 2, 0}; // the setup screen's start values
    std::optional<std::string> device;
    std::optional<std::string> resolution;
    bool landscape = false;
    std::optional<std::string> output;
    PlotAlgorithm algorithm = PlotAlgorithm::classic; // the setup screen's
    // --texture: the PNG the pattern is taken from; with it, --colors not
    // given means as many colours as the device has.
    std::optional<std::string> texture;
    bool coloursGiven = false;
    bool help = false; // --help: nothing else is read or checked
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

// Checks what the options ask for as a whole and finds the device's row:
// a device or a PNG name for the own-size picture, a known device and
// resolution, -o for a display, --landscape only for a printer.
Complaint checkPlotOptions(const PlotOptions& options, PlotRequest& request);

// The help text of `mirl`, `mirl plot` and their options.
void printPlotUsage(FILE* to);

// Case-blind equality of ASCII texts, as the device names are matched.
bool sameTextIgnoringCase(std::string_view a, std::string_view b);
