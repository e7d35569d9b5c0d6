// Taking over the terminal the program was started in.
#pragma once

// Makes the terminal on standard input and output the console's back end,
// once, before any other console call: signal handlers first, then the
// screen, then a wait until the terminal has 80x25. False, with one line on
// standard error saying why, when standard input or output is not a
// terminal or the terminal cannot be used.
bool startTerminalConsole();

struct TerminalBackend;
// The back end startTerminalConsole made, or nullptr before it succeeded.
TerminalBackend* startedTerminal();
