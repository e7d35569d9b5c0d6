// The printer port: opening what MIRL_LPT1 names, writing with the
// critical-error retry, putting a finished file job in place; and the two
// ways a page is abandoned.
#include "platform/printers/printer_port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/console/bios_keys.h"

#include "platform/dos/critical.h"
#include "platform/graphics.h"

namespace printers {
namespace {

constexpr uint8_t escapeCharacter = biosKeyWord(scanEscape, BiosShift::plain).character();

// Asks the critical-error handler about a port that does not take data:
// true to try again.
bool retryOffLinePrinter() {
    return dos::criticalError(printerOffLineError) == 1;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The mode a newly created file gets: 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A write to a command that has gone away must fail with EPIPE, not end
// the program: SIGPIPE is ignored while a command port is open.
struct PipeSignalGuard {
    struct sigaction previous {};
    bool active = false;
    void ignore() {
        if (active) return;
        struct sigaction ignoring {};
        ignoring.sa_handler = SIG_IGN;
        sigemptyset(&ignoring.sa_mask);
        active = ::sigaction(SIGPIPE, &ignoring, &previous) == 0;
    }
    void restore() {
        if (active) ::sigaction(SIGPIPE, &previous, nullptr);
        active = false;
    }
};
PipeSignalGuard pipeSignal;

} // namespace

bool PrinterPort::open() {
    abandon();
    const char* setting = std::getenv(printerPortVariable);
    const bool named = setting && *setting;
    const std::string port = named ? setting : defaultPortFile;

    if (port[0] == '|') {
        const std::string command = "exec >/dev/null 2>&1; " + port.substr(1);
        pipeSignal.ignore();
        pipe = ::popen(command.c_str(), "w");
        if (!pipe) {
            pipeSignal.restore();
            return false;
        }
        descriptor = ::fileno(pipe);
        kind = Kind::command;
        return true;
    }

    // A path the user named may be a link to the printer device; the
    // default file's name is never followed.
    struct stat status {};
    const int found = named ? ::stat(port.c_str(), &status) : ::lstat(port.c_str(), &status);
    if (found == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode) &&
        !S_ISDIR(status.st_mode)) {
        // A device or a named pipe: written in place. Opened without
        // waiting (a pipe nobody reads is a port that is not there), then
        // written with waiting.
        descriptor = ::open(port.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) return false;
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        kind = Kind::device;
        return true;
    }
    if (found == 0 && S_ISDIR(status.st_mode)) return false;
    // A file (or a name for one, or a link planted there): a temporary file
    // beside it, renamed over it when the page is done.
    std::string pattern = directoryOf(port) + "/.lpt1-job-XXXXXX";
    descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    ::fchmod(descriptor, newFileMode());
    targetPath = port;
    temporaryPath = pattern;
    kind = Kind::replacedFile;
    return true;
}

bool PrinterPort::write(const uint8_t* bytes, std::size_t count) {
    if (kind == Kind::closed) return false;
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (!retryOffLinePrinter()) return false;
    }
    return true;
}

bool PrinterPort::closeDescriptor() {
    bool ok = true;
    if (kind == Kind::command) {
        const int status = ::pclose(pipe);
        pipe = nullptr;
        pipeSignal.restore();
        ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else if (descriptor >= 0) {
        ok = ::close(descriptor) == 0;
    }
    descriptor = -1;
    return ok;
}

bool PrinterPort::commit() {
    if (kind == Kind::closed) return false;
    bool ok = closeDescriptor();
    if (kind == Kind::replacedFile) {
        if (ok) ok = ::rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
        if (!ok) ::unlink(temporaryPath.c_str());
    }
    kind = Kind::closed;
    targetPath.clear();
    temporaryPath.clear();
    return ok;
}

void PrinterPort::abandon() {
    if (kind == Kind::closed) return;
    closeDescriptor();
    if (kind == Kind::replacedFile) ::unlink(temporaryPath.c_str());
    kind = Kind::closed;
    targetPath.clear();
    temporaryPath.clear();
}

bool printingCancelled() {
    const int file = ::open(printerCancelFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file >= 0) {
        uint8_t first = 0;
        const bool request = ::read(file, &first, 1) == 1 && first == printerCancelByte;
        ::close(file);
        if (request) return true;
    }
    BiosKey key = 0;
    if (biosKeyAvailable(key) && (key & 0xFF) == escapeCharacter) {
        biosReadKey();
        return true;
    }
    return false;
}

void removeStaleCancelFile() {
    ::unlink(printerCancelFileName);
}

} // namespace printers
