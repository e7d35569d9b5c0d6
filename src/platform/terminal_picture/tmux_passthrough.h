// Pictures through tmux: tmux (3.3 and later, with allow-passthrough on)
// hands a sequence wrapped in its passthrough to the terminal it runs in,
// whose replies come back to the pane. tmux itself is asked whether it
// does and where the pane lies in that terminal; without passthrough the
// terminal is not asked at all (a bare kitty query inside tmux would become
// the pane's title).
#pragma once

#include <string>
#include <string_view>

struct TmuxPane {
    bool passthrough = false;
    int top = 0; // the pane's first row and column in the outer terminal, from 0
    int left = 0;
};

// TMUX is set: the program runs in a tmux pane.
bool insideTmux();

// Asks tmux (its display-message command) about the pane the program runs
// in; no passthrough when tmux cannot be asked, answers more than a short
// line, or has not answered and ended within timeout_ms (the whole
// question), or a quit signal comes meanwhile. The client is ended and
// reaped on every way out, with whatever it started.
constexpr int tmuxAnswerWait_ms = 2000;
TmuxPane askTmuxPane(int timeout_ms = tmuxAnswerWait_ms);

// tmux's answer to the format "#{allow-passthrough}|#{pane_top}|
// #{pane_left}|#{status}|#{status-position}" (a status line at the top
// moves the pane down).
TmuxPane parseTmuxPane(std::string_view answer);

// Appends `sequence` wrapped in tmux's passthrough: ESC P tmux; the
// sequence with every ESC doubled, ESC \ .
void appendTmuxPassthrough(std::string& out, std::string_view sequence);
