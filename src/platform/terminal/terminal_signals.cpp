// Signal handlers for the terminal; see terminal_signals.h.
#include "platform/terminal/terminal_signals.h"

#include <array>

#include "platform/console/backend.h"

namespace {

constexpr std::array<int, 3> quitSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 5> crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile std::sig_atomic_t quitSignal = 0;
volatile EmergencyRestore emergencyRestore = nullptr;
bool installed = false;
std::array<struct sigaction, quitSignals.size()> oldQuitActions{};
std::array<struct sigaction, crashSignals.size()> oldCrashActions{};

void onQuitSignal(int signalNumber) {
    quitSignal = signalNumber;
    requestQuit(signalNumber);
}

void onCrashSignal(int signalNumber) {
    // SA_RESETHAND has put the default action back already.
    const EmergencyRestore restore = emergencyRestore;
    emergencyRestore = nullptr;
    if (restore) restore();
    std::raise(signalNumber);
}

} // namespace

void installSignalHandlers() {
    if (installed) return;
    installed = true;
    quitSignal = 0;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onQuitSignal;
    action.sa_flags = 0; // no SA_RESTART: a wait for input ends with EINTR
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        sigaction(quitSignals[i], &action, &oldQuitActions[i]);
    action.sa_handler = onCrashSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        sigaction(crashSignals[i], &action, &oldCrashActions[i]);
}

void removeSignalHandlers() {
    if (!installed) return;
    installed = false;
    for (std::size_t i = 0; i < quitSignals.size(); ++i)
        sigaction(quitSignals[i], &oldQuitActions[i], nullptr);
    for (std::size_t i = 0; i < crashSignals.size(); ++i)
        sigaction(crashSignals[i], &oldCrashActions[i], nullptr);
}

int pendingQuitSignal() {
    return quitSignal;
}

void setEmergencyRestore(EmergencyRestore restore) {
    emergencyRestore = restore;
}
