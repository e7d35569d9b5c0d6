// Critical errors: the failures that DOS would have put to the user through
// the critical-error handler, and the seam through which tests inject them.
//
// A failed call asks the handler installed with harderr, with the DOS code
// its errno stands for. "Retry" repeats the call; "ignore" and hardretn make
// it fail as DOS would have reported it (never a pretended success); "abort"
// ends the program with the terminal put back. Ordinary failures (no such
// file, permission denied...) fail the call without asking.
#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/dos/critical.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"

namespace dos {

namespace {

CriticalErrorHandler installedHandler = nullptr;
bool handlerRunning = false;
bool returnRequested = false;

// AX as DOS hands it over: bit 15 set for a character device, bit 8 for a
// write. Nothing in the system reads it; it is passed for completeness.
constexpr int deviceErrorBit = 0x8000;

FaultHook faultHook = nullptr;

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
    return faultHook != nullptr;
}

int takeFault(Operation operation, const std::string& absolutePath) {
    return faultHook ? faultHook(operation, absolutePath) : 0;
}

} // namespace detail

void setFaultHook(FaultHook hook) {
    faultHook = hook;
}

} // namespace dos
