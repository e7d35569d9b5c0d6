// The one place that chooses the console's back end: the terminal when
// standard input and output are one, else the headless back end (a pipe, a
// test harness). The signal handlers go in first, so that ncurses keeps its
// own hands off SIGINT and SIGTERM and every way out restores the terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console/backend.h"
#include "platform/headless.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/terminal_signals.h"

namespace {

bool started = false;

TerminalBackend& terminal() {
    static TerminalBackend backend;
    return backend;
}

void stopAtExit() {
    stopConsole();
}

} // namespace

bool startConsole() {
    if (started) return true;
    installSignalHandlers();
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        headless::start();
        started = true;
        return true;
    }
    TerminalBackend& backend = terminal();
    if (!backend.open(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "mirl: cannot use the terminal: %s\n", backend.lastError().c_str());
        removeSignalHandlers();
        return false;
    }
    setConsoleBackend(&backend);
    started = true;
    std::atexit(stopAtExit);
    if (!backend.waitForSize()) exitProgram(128 + pendingQuitSignal());
    return true;
}
