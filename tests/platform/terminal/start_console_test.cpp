// Taking over the terminal at start-up. Each case runs in a child process,
// whose standard input and output the test sets up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "platform/console.h"
#include "platform/terminal/terminal_start.h"
#include "pty_fixture.h"

namespace {

// Forks a child for each start-up attempt, points its standard descriptors at a pty slave,
// /dev/null or a pipe, and lets it call startTerminalConsole there. The child reports through its
// exit status: 0 for the expected outcome, childCheckFailed for a wrong one. The parent waits for
// the child before it reads the pipe or the pty's master side, so it compares the finished output.
constexpr int childCheckFailed = 2;

// Returns the raw wait status, so callers check WIFEXITED before WEXITSTATUS: a child killed by a
// signal has no exit code. A body that returns counts as success, and _exit keeps the child from
// running the test program's exit handlers or flushing stdio buffers it inherited.
template <typename Body> int inChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(StartConsole, WithoutATerminalItFailsWithOneLineOnStandardError) {
    // Standard input, standard output, or both not a terminal.
    for (const bool inputIsTerminal : {false, true}) {
        Pty pty;
        ASSERT_TRUE(pty.open(80, 25));
        int errors[2];
        ASSERT_EQ(pipe(errors), 0);
        const int slave = pty.slave;
        const int errorEnd = errors[1];
        const int status = inChild([slave, errorEnd, inputIsTerminal] {
            const int null = ::open("/dev/null", O_RDWR);
            dup2(inputIsTerminal ? slave : null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(errorEnd, STDERR_FILENO);
            _exit(startTerminalConsole() ? childCheckFailed : 0);
        });
        // The parent's copy of the write end has to go before the loop below, or read would never
        // report end of file.
        close(errors[1]);
        std::string said;
        char buffer[256];
        for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
        close(errors[0]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "startTerminalConsole succeeded";
        EXPECT_EQ(said, "mirl: needs an interactive terminal of at least 80x25\n");
        EXPECT_EQ(pty.written(), "") << "nothing reaches the terminal";
    }
}

TEST(StartConsole, OnATerminalTheTerminalBackEndTakesItOver) {
    Pty pty;
    ASSERT_TRUE(pty.open(80, 25));
    const int slave = pty.slave;
    const int status = inChild([slave] {
        setenv("TERM", "tmux-256color", 1);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        if (!startTerminalConsole()) _exit(childCheckFailed);
        textScreenMemory[0] = 0xC9; // ╔ at the top left
        presentScreen();
        if (biosVideoMode() != 3) _exit(childCheckFailed);
        // The body makes no shutdown call of its own, so the return from the alternate screen that
        // the parent looks for has to come from this exit.
        exitProgram(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string out = pty.written();
    EXPECT_NE(out.find("\033[?1049h"), std::string::npos); // took the alternate screen
    EXPECT_NE(out.find("╔"), std::string::npos);
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos); // and gave it back
}

TEST(StartConsole, AnUnknownTerminalTypeFailsWithAMessage) {
    Pty pty;
    ASSERT_TRUE(pty.open(80, 25));
    const int slave = pty.slave;
    const int status = inChild([slave] {
        setenv("TERM", "no-such-terminal", 1);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        _exit(startTerminalConsole() ? childCheckFailed : 0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(pty.written().find("unknown terminal type \"no-such-terminal\""), std::string::npos);
}

} // namespace
