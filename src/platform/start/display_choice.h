// Which display back end shows the display modes, chosen once at start-up.
// MIRL_DISPLAY=window: the SDL2 window; MIRL_DISPLAY=terminal: the picture
// in the terminal. Otherwise: the window where a display server can be
// reached; else the terminal's own pictures where it answers that it draws
// them (inside tmux with passthrough on it is asked through tmux; tmux
// without it and GNU screen are not asked: they keep pictures to
// themselves; nor is the Linux console, which would show the questions);
// else the window, which then finds no graphics hardware.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal_picture/terminal_query.h"

struct TerminalBackend;

enum class DisplayChoice { window, terminal, none };

// The choice for a setting (MIRL_DISPLAY's value, or empty) and what is known
// of the session. `ask` is called only when the terminal's answer matters.
struct DisplaySituation {
    std::string_view setting;
    bool displayServer = false;
    bool terminalConsole = false; // the console is a terminal (not headless)
    bool notToBeAsked = false;    // tmux, screen, the Linux console
    bool unreachable = false;     // tmux without passthrough: asking would only show the questions
};
DisplayChoice chooseDisplay(const DisplaySituation& situation, TerminalGraphics (*ask)());

// Chooses with the real environment, asking the terminal on inputFd/outputFd
// when need be, and sets the chosen back end (setDisplayWindow). Returns
// the choice. The keys typed while the terminal was asked go to `terminal`
// (the console's back end on the same terminal), in order.
DisplayChoice startDisplay(int inputFd, int outputFd, TerminalBackend* terminal);

// The warning for a MIRL_DISPLAY value that names no back end (the choice
// is then made as without it), or "" for "", "window" and "terminal".
std::string displaySettingWarning(std::string_view setting);

// Whether an answer lets the terminal show pictures (a protocol, and cell
// sizes known through the answer or the window size).
bool terminalShowsPictures(const TerminalGraphics& graphics);
