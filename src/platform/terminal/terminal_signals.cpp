// Signal handlers for the terminal; see terminal_signals.h.
#include "platform/terminal/terminal_signals.h"

#include <vector>

#include "platform/console/backend.h"

namespace {

// Every signal whose default action ends the process, but the crashes and
// SIGPIPE (which the start-up ignores); the real-time signals are added when
// the handlers go in.
constexpr int quitSignalList[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT,  SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,
                                  SIGXFSZ, SIGPOLL, SIGPWR,    SIGSTKFLT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

volatile std::sig_atomic_t quitSignal = 0;
volatile EmergencyRestore emergencyRestore = nullptr;
bool installed = false;
struct SavedAction {
    int signalNumber;
    struct sigaction action;
};
std::vector<SavedAction> oldActions;

void install(int signalNumber, const struct sigaction& action) {
    SavedAction saved{signalNumber, {}};
    if (sigaction(signalNumber, &action, &saved.action) == 0) oldActions.push_back(saved);
}

void onQuitSignal(int signalNumber) {
    quitSignal = signalNumber;
    requestQuit(signalNumber);
}

void onCrashSignal(int signalNumber) {
    // SA_RESETHAND has put the default action back already.
    runCrashCleanup();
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
    oldActions.clear();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onQuitSignal;
    action.sa_flags = 0; // no SA_RESTART: a wait for input ends with EINTR
    for (const int signalNumber : quitSignalList) install(signalNumber, action);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        install(signalNumber, action);
    action.sa_handler = onCrashSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signalNumber : crashSignals) install(signalNumber, action);
}

void removeSignalHandlers() {
    if (!installed) return;
    installed = false;
    for (const SavedAction& saved : oldActions)
        sigaction(saved.signalNumber, &saved.action, nullptr);
    oldActions.clear();
}

int pendingQuitSignal() {
    return quitSignal;
}

void setEmergencyRestore(EmergencyRestore restore) {
    emergencyRestore = restore;
}
