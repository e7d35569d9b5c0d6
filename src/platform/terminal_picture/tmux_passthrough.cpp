// Pictures through tmux; see tmux_passthrough.h.
#include "platform/terminal_picture/tmux_passthrough.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

// Finds out whether tmux passes sequences through to the outer terminal and where the pane lies
// there, and wraps sequences for that route. askTmuxPane runs the tmux command with its output on
// a pipe, and parseTmuxPane turns the collected line into a TmuxPane. Failures along the way end
// in an empty answer or a default TmuxPane, so a caller sees them as no passthrough.
extern char** environ;

namespace {

constexpr int answerWait_ms = 1000;

// The fields of `text` between '|'.
std::vector<std::string_view> fields(std::string_view text) {
    // The parts are views into text, so they must not outlive it. Empty fields are kept: "on||0"
    // gives three parts, and an empty text gives one empty part.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) return parts;
        start = bar + 1;
    }
}

// Reads leading digits and stops at the first other character, so "12a" gives 12 and "" gives 0.
// The bound is tested before multiplying, which keeps the result at 1000009 or less, well inside
// an int.
int number(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 100000) return value;
        value = value * 10 + (c - '0');
    }
    return value;
}

// What tmux is asked about the pane (parseTmuxPane reads the answer).
constexpr const char* tmuxPaneFormat =
    "#{allow-passthrough}|#{pane_top}|#{pane_left}|#{status}|#{status-position}";

} // namespace

bool insideTmux() {
    const char* tmux = std::getenv("TMUX");
    return tmux && *tmux;
}

TmuxPane parseTmuxPane(std::string_view answer) {
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.remove_suffix(1);
    TmuxPane pane;
    const std::vector<std::string_view> parts = fields(answer);
    // An empty answer splits into one part, so a failed query leaves here with passthrough false.
    if (parts.size() != 5) return pane;
    const std::string_view passthrough = parts[0];
    pane.passthrough = !passthrough.empty() && passthrough != "0" && passthrough != "off";
    pane.top = number(parts[1]);
    pane.left = number(parts[2]);
    if (parts[4] == "top") {
        const std::string_view status = parts[3];
        // With the status at the top, "on" stands for one line and a larger status is given as a
        // number: "on|3|0|2|top" gives top 3 + 2 = 5.
        pane.top += status == "on" ? 1 : status == "off" ? 0 : number(status);
    }
    return pane;
}

TmuxPane askTmuxPane() {
    int ends[2];
    // Close-on-exec keeps the pipe's own descriptors out of tmux; the copy that dup2 makes on
    // standard output stays open there.
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<const char*> arguments = {"tmux", "display-message", "-p"};
    const char* pane = std::getenv("TMUX_PANE");
    if (pane && *pane) {
        arguments.push_back("-t");
        arguments.push_back(pane);
    }
    arguments.push_back(tmuxPaneFormat);
    arguments.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "tmux", &actions, nullptr,
                                     const_cast<char* const*>(arguments.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    std::string answer;
    if (spawned == 0) {
        char buffer[256];
        for (;;) {
            pollfd ready{ends[0], POLLIN, 0};
            const int n = ::poll(&ready, 1, answerWait_ms);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::kill(child, SIGKILL); // tmux hangs: no passthrough then
                answer.clear();
                break;
            }
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // A read of 0 means that tmux has closed its output, which can show only because the
            // parent closed its own write end after the spawn.
            if (got <= 0 || answer.size() > 1024) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A child killed after the time-out has not exited normally, so it is treated like a
        // non-zero exit.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer.clear();
    }
    ::close(ends[0]);
    return parseTmuxPane(answer);
}

void appendTmuxPassthrough(std::string& out, std::string_view sequence) {
    out += "\033Ptmux;";
    for (char c : sequence) {
        if (c == '\033') out += '\033';
        out += c;
    }
    out += "\033\\";
}
