// The terminal taken over at start-up; see terminal_start.h. The signal
// handlers go in first, so that ncurses keeps its own hands off SIGINT and
// SIGTERM and every way out restores the terminal.
#include "platform/terminal/terminal_start.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/console/backend.h"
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

bool startTerminalConsole() {
    if (started) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "mirl: needs an interactive terminal of at least %dx%d\n",
                     screenColumns, screenRows);
        return false;
    }
    installSignalHandlers();
    TerminalBackend& backend = terminal();
    if (!backend.open(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "mirl: cannot use the terminal: %s\n", backend.lastError().c_str());
        removeSignalHandlers();
        return false;
    }
    setConsoleBackend(&backend);
    started = true;
    std::atexit(stopAtExit);
    if (!backend.waitForSize())
        exitProgram(quitRequested() ? requestedExitStatus() : 128 + pendingQuitSignal());
    return true;
}

TerminalBackend* startedTerminal() {
    return started ? &terminal() : nullptr;
}
