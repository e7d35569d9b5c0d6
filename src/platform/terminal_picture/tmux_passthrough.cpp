// Pictures through tmux; see tmux_passthrough.h.
#include "platform/terminal_picture/tmux_passthrough.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/console.h"

// Finds out whether tmux passes sequences through to the outer terminal and where the pane lies
// there, and wraps sequences for that route. askTmuxPane runs the tmux command with its output on
// a pipe, and parseTmuxPane turns the collected line into a TmuxPane. Failures along the way end
// in an empty answer or a default TmuxPane, so a caller sees them as no passthrough.
extern char** environ;

namespace {

// tmux's answer is one short line: more is no answer of tmux's.
constexpr std::size_t longestAnswer_bytes = 1024;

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

long long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The tmux client asked about the pane, in a process group of its own (a
// `tmux` that is a script takes its own children down with it): whatever
// way the question ends, the group is killed and the client reaped.
class TmuxClient {
  public:
    explicit TmuxClient(int stdoutFd) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                  POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        // What this program ignores (SIGPIPE) is not the client's to ignore.
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        std::vector<const char*> arguments = {"tmux", "display-message", "-p"};
        const char* pane = std::getenv("TMUX_PANE");
        if (pane && *pane) {
            arguments.push_back("-t");
            arguments.push_back(pane);
        }
        arguments.push_back(tmuxPaneFormat);
        arguments.push_back(nullptr);
        if (posix_spawnp(&pid_, "tmux", &actions, &attributes,
                         const_cast<char* const*>(arguments.data()), environ) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Not reaped before this, the client's pid cannot name another
    // process group yet.
    ~TmuxClient() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    TmuxClient(const TmuxClient&) = delete;
    TmuxClient& operator=(const TmuxClient&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits until `deadline_ms` for the client to end (left unreaped);
    // true when it ended with status 0.
    bool succeeded(long long deadline_ms) const {
        for (;;) {
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) < 0 &&
                errno != EINTR)
                return false;
            if (ended.si_pid == pid_) return ended.si_code == CLD_EXITED && ended.si_status == 0;
            if (quitRequested() || nowMilliseconds() >= deadline_ms) return false;
            timespec pause{0, 2 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }

  private:
    pid_t pid_ = -1;
};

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

TmuxPane askTmuxPane(int timeout_ms) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    const long long deadline = nowMilliseconds() + timeout_ms;
    std::string answer;
    bool whole = false; // the client closed its output, within the bound
    {
        TmuxClient client(ends[1]);
        ::close(ends[1]);
        while (client.started() && !quitRequested()) {
            const long long left_ms = deadline - nowMilliseconds();
            if (left_ms <= 0) break;
            pollfd ready{ends[0], POLLIN, 0};
            const int n = ::poll(&ready, 1, static_cast<int>(left_ms));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            char buffer[256];
            const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            if (got == 0) {
                whole = client.succeeded(deadline);
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(got));
            if (answer.size() > longestAnswer_bytes) break; // no answer of tmux's
        }
    } // the client ended here, however the question did
    ::close(ends[0]);
    return whole ? parseTmuxPane(answer) : TmuxPane{};
}

void appendTmuxPassthrough(std::string& out, std::string_view sequence) {
    out += "\033Ptmux;";
    for (char c : sequence) {
        if (c == '\033') out += '\033';
        out += c;
    }
    out += "\033\\";
}
