// The program's commands: `mirl plot` (options read and checked by
// app/plot_options, run by app/plot_command), `mirl reveal`
// (app/reveal_command), `--help` and `--version`.
#include "app/command_line.h"

#include <cstdio>
#include <span>
#include <string>

#include "app/plot_command.h"
#include "app/plot_options.h"
#include "app/reveal_command.h"

#ifndef MIRL_VERSION
#define MIRL_VERSION "1.0"
#endif

namespace {

int complain(const std::string& line, int status) {
    std::fprintf(stderr, "mirl: %s\n", line.c_str());
    return status;
}

int plotCommand(std::span<char* const> arguments) {
    PlotOptions options;
    if (const Complaint complaint = parsePlotOptions(arguments, options))
        return complain(*complaint + " (mirl plot --help)", exitUsage);
    if (options.help) {
        printPlotUsage(stdout);
        return exitPlotted;
    }
    PlotRequest request;
    if (const Complaint complaint = checkPlotOptions(options, request))
        return complain(*complaint, exitUsage);
    return runPlotCommand(request);
}

} // namespace

int runCommandLine(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        printPlotUsage(stdout);
        return exitPlotted;
    }
    if (command == "--version") {
        std::printf("mirl (Mirl Depthmaker) %s\n", MIRL_VERSION);
        return exitPlotted;
    }
    const std::span<char* const> rest(argv + 2, static_cast<std::size_t>(argc > 2 ? argc - 2 : 0));
    if (command == "plot") return plotCommand(rest);
    if (command == "reveal") return runRevealCommand(rest);
    return complain("unknown command '" + command + "' (mirl --help)", exitUsage);
}
