// Runs a command on a pseudo-terminal of its own inside the terminal it is
// started in, as a remote login does: everything the terminal sends (keys
// and replies) reaches the command `--delay MS` later, as over a slow link,
// and everything the command writes goes to the terminal at once and to
// `--log FILE`, where a test reads what the screen was sent; what reached
// the command goes to `--delivered FILE` as it does. The window size
// follows the terminal's. Ends with the command's exit status.
//
// Usage: pty_relay [--delay MS] [--log FILE] [--delivered FILE] -- COMMAND...
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace {

volatile sig_atomic_t resized = 0;
void onResize(int) {
    resized = 1;
}

long long nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd room{fd, POLLOUT, 0};
            ::poll(&room, 1, 100);
            continue;
        }
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv) {
    int delay_ms = 0;
    const char* logName = nullptr;
    const char* deliveredName = nullptr;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--delay") == 0 && first + 1 < argc)
            delay_ms = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--log") == 0 && first + 1 < argc)
            logName = argv[++first];
        else if (std::strcmp(argv[first], "--delivered") == 0 && first + 1 < argc)
            deliveredName = argv[++first];
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(
            stderr,
            "usage: pty_relay [--delay MS] [--log FILE] [--delivered FILE] -- COMMAND...\n");
        return 2;
    }
    FILE* log = logName ? std::fopen(logName, "wb") : nullptr;
    FILE* delivered = deliveredName ? std::fopen(deliveredName, "wb") : nullptr;

    winsize size{};
    ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, terminal ? &saved : nullptr, &size);
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    if (terminal) {
        termios raw = saved;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    struct sigaction action {};
    action.sa_handler = onResize;
    sigaction(SIGWINCH, &action, nullptr);

    std::deque<std::pair<long long, std::string>> waiting; // the terminal's bytes on the way
    bool inputOpen = true;
    for (;;) {
        if (resized) {
            resized = 0;
            if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0) ioctl(master, TIOCSWINSZ, &size);
        }
        const long long now = nowMilliseconds();
        while (!waiting.empty() && waiting.front().first <= now) {
            const std::string& bytes = waiting.front().second;
            writeAll(master, bytes.data(), bytes.size());
            if (delivered) {
                std::fwrite(bytes.data(), 1, bytes.size(), delivered);
                std::fflush(delivered);
            }
            waiting.pop_front();
        }
        int timeout_ms = -1;
        if (!waiting.empty()) timeout_ms = static_cast<int>(waiting.front().first - now);
        pollfd ready[2] = {{master, POLLIN, 0}, {inputOpen ? STDIN_FILENO : -1, POLLIN, 0}};
        const int n = ::poll(ready, 2, timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        char buffer[65536];
        if (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) break; // the command is gone
            writeAll(STDOUT_FILENO, buffer, static_cast<std::size_t>(got));
            if (log) {
                std::fwrite(buffer, 1, static_cast<std::size_t>(got), log);
                std::fflush(log);
            }
        }
        if (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                inputOpen = false;
            else
                waiting.emplace_back(nowMilliseconds() + delay_ms,
                                     std::string(buffer, static_cast<std::size_t>(got)));
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (log) std::fclose(log);
    if (delivered) std::fclose(delivered);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
