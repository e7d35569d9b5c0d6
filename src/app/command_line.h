// The program's arguments: `mirl plot FILE [options]` makes the same plot
// as the setup screen without it (no terminal, no window, no sound), for
// scripts; `mirl --help` and `mirl --version`. Errors are one line each on
// standard error; the exit statuses are in app/plot_options.h.
#pragma once

// Runs the command the arguments name (argc > 1); returns the exit status.
int runCommandLine(int argc, char** argv);
