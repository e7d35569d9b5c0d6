// The program's commands: `mirl plot` (options read and checked by
// app/plot_options, run by app/plot_command), `mirl reveal`
// (app/reveal_command), `mirl check` (app/check_command), `--help` and
// `--version`.
#include "app/command_line.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <span>
#include <string>

#include "app/animate_command.h"
#include "app/check_command.h"
#include "app/depth_command.h"
#include "app/plot_command.h"
#include "app/plot_options.h"
#include "app/reveal_command.h"
#include "app/setup_command.h"

#ifndef MIRL_VERSION
#define MIRL_VERSION "1.0"
#endif

namespace {

int printVersion() {
    std::printf("mirl (Mirl Depthmaker) %s\n", MIRL_VERSION);
    return printedStatus();
}

int plotCommand(std::span<char* const> arguments) {
    PlotOptions options;
    if (const Complaint complaint = parsePlotOptions(arguments, options))
        return complain(*complaint + " (mirl plot --help)", exitUsage);
    if (options.help) {
        printPlotUsage(stdout);
        return printedStatus();
    }
    if (options.version) return printVersion();
    PlotRequest request;
    if (const Complaint complaint = checkPlotOptions(options, request))
        return complain(*complaint, exitUsage);
    return runPlotCommand(request);
}

// `mirl [OPTIONS]`: the setup screen with them in force.
int setupScreenCommand(std::span<char* const> arguments) {
    PlotOptions options;
    if (const Complaint complaint = parseSetupScreenOptions(arguments, options))
        return complain(*complaint + " (mirl --help)", exitUsage);
    if (options.help) {
        printPlotUsage(stdout);
        return exitPlotted;
    }
    if (options.version) return printVersion();
    return runSetupScreenWith(options);
}

int runCommand(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h") {
        printPlotUsage(stdout);
        return printedStatus();
    }
    if (command == "--version") return printVersion();
    const std::span<char* const> rest(argv + 2, static_cast<std::size_t>(argc > 2 ? argc - 2 : 0));
    if (command == "plot") return plotCommand(rest);
    if (command == "reveal") return runRevealCommand(rest);
    if (command == "depth") return runDepthCommand(rest);
    if (command == "animate") return runAnimateCommand(rest);
    if (command == "check") return runCheckCommand(rest);
    if (command.starts_with("-") && command != "-")
        return setupScreenCommand(
            std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
    return complain("unknown command '" + command + "' (mirl --help)", exitUsage);
}

} // namespace

int runCommandLine(int argc, char** argv) {
    // Output whose reader went away fails its write, which is reported as
    // any failure is (one line, status 1), never a death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Memory that cannot be had ends the command as any failure does: one
    // line, status 1, and what the run made removed (by the unwinding and
    // the exit handlers), never an abort.
    try {
        return runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        return complain("out of memory", exitPlotFailed);
    }
}
