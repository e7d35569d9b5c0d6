// The program's arguments: `mirl plot FILE [options]` makes the same plot
// as the setup screen without it (no terminal, no window, no sound), for
// scripts; `mirl --help` and `mirl --version`. Errors are one line each on
// standard error.
#pragma once

// Exit statuses.
inline constexpr int exitPlotted = 0;
inline constexpr int exitPlotFailed = 1; // the file, the settings, the device or the port
inline constexpr int exitUsage = 2;      // the arguments

// Runs the command the arguments name (argc > 1); returns the exit status.
int runCommandLine(int argc, char** argv);
