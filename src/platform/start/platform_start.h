// The one place that builds the platform: it chooses the console back end,
// the display back end and the printer drivers, and wires them together.
// Later back ends (another display, a console without a terminal for a
// command line) are chosen here too.
#pragma once

#include <string>

// Both ignore SIGPIPE for the whole run: a port or pipe whose reader went
// away fails its write with EPIPE instead of ending the program.

// The interactive program: the terminal as the console (standard input and
// output must be a terminal of at least 80x25), display modes shown in SDL2
// windows where a display server exists, else in the terminal itself where
// it draws pictures (MIRL_DISPLAY=window or terminal chooses), the printer
// drivers installed.
// False, after one line on standard error saying why, when there is no
// usable terminal.
bool startInteractivePlatform();

// For work without a terminal, a window or sound: a console that shows
// nothing, has no keys and stays silent; displays in memory only; the
// printer drivers installed. Every signal that would end the program asks
// for the quit instead, as in the interactive program: the next key look
// or screen update ends it through exitProgram and its exit handlers
// (status 128 + the signal). With `onKeyLook`, that function is called
// each time the program looks for a key (the plot does before every row):
// how a command line follows the plot's progress.
void startPlatformWithoutConsole(void (*onKeyLook)() = nullptr);
