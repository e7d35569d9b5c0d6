// The question to tmux about the pane, asked of a `tmux` on PATH that is a
// script: one that answers, and ones that misbehave (output past any answer
// and then nothing, a trickle, a flood, a helper left holding its output).
// The whole question ends within its bound, and the client, with all it
// started, is gone afterwards (no zombie either); a quit signal ends the
// question at once. Each case runs in a process of its own with a watchdog,
// so that a question that never ends fails instead of hanging the tests.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal_picture/tmux_passthrough.h"
#include "support/scratch_directory.h"

namespace {

constexpr int bound_ms = 400;
// Beyond the bound: time the busiest machine may take to start and end a
// script. A question that waits on the client without a bound takes far
// longer (for ever, or a minute for the trickle).
constexpr int slack_ms = 8000;
constexpr int watchdog_s = 30;

struct MisbehaviourCase {
    const char* name;
    const char* body; // the script after its pid is written to tmux.pid
    bool passthrough;
};

const MisbehaviourCase misbehaviours[] = {
    {"answers", "printf '1|2|3|off|bottom\\n'", true},
    {"2,000 bytes, then stalls", "head -c 2000 /dev/zero; exec sleep 1000", false},
    {"answers, then never ends", "printf '1|2|3|off|bottom\\n'; exec sleep 1000", false},
    {"trickles", "while :; do printf x; sleep 0.05; done", false},
    {"floods", "exec cat /dev/zero", false},
    {"leaves a helper holding its output",
     "sleep 1000 & echo $! >helper.pid; printf '1|2|3|off|bottom\\n'", false},
};

// Whether process `pid` is gone, or (not ours to reap) only a zombie.
bool goneOrZombie(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A process killed dies soon after, not at once: waited for.
bool endsSoon(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(slack_ms);
    while (!goneOrZombie(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

pid_t pidIn(const char* file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

class TmuxQuestion : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        setenv("PATH", (scratch.path().string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(),
               1);
        unsetenv("TMUX_PANE");
    }
    void writeTmux(const std::string& body) {
        std::ofstream script(scratch.path().string() + "/tmux");
        script << "#!/bin/sh\necho $$ >tmux.pid\n" << body << "\n";
        script.close();
        chmod((scratch.path().string() + "/tmux").c_str(), 0755);
    }
    ScratchDirectory scratch{"mirl-tmux-question"};
};

// A watchdog for the process of a death test: a question that never ends
// ends the process with status 99.
void startWatchdog() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(watchdog_s));
        std::_Exit(99);
    }).detach();
}

TEST_F(TmuxQuestion, EndsWithinItsBoundAndLeavesNoProcess) {
    for (const MisbehaviourCase& c : misbehaviours) {
        SCOPED_TRACE(c.name);
        writeTmux(c.body);
        EXPECT_EXIT(
            {
                startWatchdog();
                const auto start = std::chrono::steady_clock::now();
                const TmuxPane pane = askTmuxPane(bound_ms);
                const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                if (took > bound_ms + slack_ms) {
                    std::fprintf(stderr, "took %lld ms\n", static_cast<long long>(took));
                    std::_Exit(2);
                }
                if (pane.passthrough != c.passthrough || (c.passthrough && pane.top != 2))
                    std::_Exit(3);
                const pid_t client = pidIn("tmux.pid");
                if (client <= 0) std::_Exit(4);
                // Reaped, not a zombie: not even kill(0) finds it.
                if (::kill(client, 0) == 0 || errno != ESRCH) std::_Exit(5);
                const pid_t helper = pidIn("helper.pid");
                if (helper > 0 && !endsSoon(helper)) std::_Exit(6);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        std::remove("helper.pid");
        std::remove("tmux.pid");
    }
}

// SIGTERM while tmux says nothing: the question ends at once, the client
// with it, and the program ends with the signal's status.
TEST_F(TmuxQuestion, AQuitSignalEndsTheQuestionAndTheClient) {
    writeTmux("exec sleep 1000");
    EXPECT_EXIT(
        {
            // The signal is for this thread, the one that asks.
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &term, nullptr);
            startWatchdog();
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::kill(getpid(), SIGTERM);
            }).detach();
            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
            installSignalHandlers();
            const auto start = std::chrono::steady_clock::now();
            askTmuxPane(60 * 1000);
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(slack_ms))
                std::_Exit(2);
            const pid_t client = pidIn("tmux.pid");
            if (client <= 0 || ::kill(client, 0) == 0 || errno != ESRCH) std::_Exit(5);
            exitIfQuitRequested();
            std::_Exit(7); // the quit was lost
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

} // namespace
