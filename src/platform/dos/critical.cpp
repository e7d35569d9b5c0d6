// Critical errors: the failures that DOS would have put to the user through
// the critical-error handler, and the test seam that injects failures.
//
// A failed call asks the handler installed with harderr, with the DOS code
// its errno stands for. "Retry" repeats the call; "ignore" and hardretn make
// it fail as DOS would have reported it (never a pretended success); "abort"
// ends the program with the terminal put back. Ordinary failures (no such
// file, permission denied...) fail the call without asking.
#include <cerrno>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos/critical.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_testing.h"

namespace dos {

namespace {

CriticalErrorHandler installedHandler = nullptr;
bool handlerRunning = false;
bool returnRequested = false;

// AX as DOS hands it over: bit 15 set for a character device, bit 8 for a
// write. Nothing in the system reads it; it is passed for completeness.
constexpr int deviceErrorBit = 0x8000;

struct Fault {
    Operation operation;
    std::string path; // empty: every name
    int error;
    int remaining; // < 0: always
};
std::vector<Fault> faults;
int fired = 0;

} // namespace

void harderr(CriticalErrorHandler handler) {
    installedHandler = handler;
}

void hardretn(int) {
    if (handlerRunning) returnRequested = true;
}

int criticalError(int code) {
    if (!installedHandler || handlerRunning) return 0;
    handlerRunning = true;
    returnRequested = false;
    const int ax = code == criticalPrinterOffLine ? deviceErrorBit : 0;
    const int answer = installedHandler(code, ax, 0, 0);
    handlerRunning = false;
    if (returnRequested) {
        returnRequested = false;
        return 0;
    }
    if (answer == criticalAnswerAbort) exitProgram(criticalAbortStatus);
    // Ignore, and any answer DOS would not know, fail the call.
    return answer == criticalAnswerRetry ? 1 : 0;
}

int criticalCodeFor(int error, bool writing) {
    switch (error) {
    case EROFS:
        return criticalWriteProtected;
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
        return criticalDriveNotReady;
    case EIO:
        return writing ? criticalWriteFault : criticalReadFault;
    case ENOSPC:
    case EDQUOT:
        return criticalWriteFault;
    default:
        return -1;
    }
}

namespace detail {

bool retryAfter(int error, bool writing, int code) {
    if (code < 0) code = criticalCodeFor(error, writing);
    if (code < 0) return false;
    const bool retry = criticalError(code) == 1;
    errno = error;
    return retry;
}

bool faultsArmed() {
    return !faults.empty();
}

int takeFault(Operation operation, const std::string& absolutePath) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (it->operation != operation) continue;
        if (!it->path.empty() && !equalIgnoringCase(it->path, absolutePath)) continue;
        const int error = it->error;
        if (it->remaining > 0 && --it->remaining == 0) faults.erase(it);
        ++fired;
        return error;
    }
    return 0;
}

} // namespace detail

void injectFault(Operation operation, const char* name, int error, int times) {
    if (times == 0) return;
    std::string path = name ? detail::absoluteHostPath(hostPath(name)) : std::string{};
    faults.push_back({operation, path, error, times});
}

void clearFaults() {
    faults.clear();
    fired = 0;
}

int firedFaults() {
    return fired;
}

} // namespace dos
