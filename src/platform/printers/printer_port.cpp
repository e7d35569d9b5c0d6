// The printer port: opening what MIRL_LPT1 names, writing with the
// critical-error retry, putting a finished file job in place; and the two
// ways a page is abandoned.
#include "platform/printers/printer_port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/console/bios_keys.h"

#include "platform/dos/critical.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/file_beside.h"
#include "platform/graphics.h"

extern char** environ;

namespace printers {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t escapeCharacter = biosKeyWord(scanEscape, BiosShift::plain).character();
// The wait for a port that takes nothing, between two looks at Esc, the
// cancel file and the quit signals.
constexpr int waitSlice_ms = 100;
// The pause before another try at a port that says it is writable yet takes
// nothing: a device without poll support (a parallel port) says so while
// the printer is busy.
constexpr int refusedWriteSlice_ms = 15;
// How long an abandoned command may take to end by itself, then after SIGTERM.
constexpr auto commandEndGrace = std::chrono::milliseconds(1000);

std::chrono::milliseconds stallLimit = portStallLimit;
PortWrite portWrite = ::write;
std::string portPathSet;   // setPortPath's path, "" for MIRL_LPT1
std::string failureReason; // portFailure

// Notes why the port failed, the first reason of a job only.
void noteFailure(const std::string& reason) {
    if (failureReason.empty()) failureReason = reason;
}
void noteErrno(int error) {
    noteFailure(std::strerror(error));
}

// Asks the critical-error handler about a port that does not take data:
// true to try again.
bool retryOffLinePrinter() {
    return dos::criticalError(dos::criticalPrinterOffLine) == dos::criticalAnswerRetry;
}

void makeNonBlocking(int descriptor) {
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// The first line the command wrote on its standard error (kept in
// `errors`), without its line end; "" when it wrote none.
constexpr std::size_t errorLineBytes = 200;
std::string firstErrorLine(int errors) {
    char text[errorLineBytes];
    const ssize_t got = errors >= 0 ? ::pread(errors, text, sizeof text, 0) : -1;
    if (got <= 0) return {};
    std::string line(text, static_cast<std::size_t>(got));
    line = line.substr(0, line.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// A command that failed by itself tells why better than the broken pipe
// its early end gave the writes: its status, and its first line of error
// output, replace that.
void noteCommandFailure(const std::string& how, int errors) {
    const std::string said = firstErrorLine(errors);
    const std::string reason = "the command ended " + how + (said.empty() ? "" : ": " + said);
    if (failureReason == std::strerror(EPIPE)) failureReason.clear();
    noteFailure(reason);
}

// Waits for the command to end; true when it ended with status 0. With
// `patient` false it has a moment to end on its own after its input closed,
// then is told to end (SIGTERM to its process group, then SIGKILL); else it
// is waited for as long as it runs, and quit signals and the cancel
// requests are honoured meanwhile. `errors` holds its standard error.
bool reapCommand(pid_t process, bool patient, bool& cancelled, int errors) {
    const pid_t group = -process;
    Clock::time_point since = Clock::now();
    int endSignal = SIGTERM; // the next one an impatient wait sends
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(process, &status, WNOHANG);
        if (ended == process) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
            const std::string how = WIFEXITED(status)
                                        ? "with status " + std::to_string(WEXITSTATUS(status))
                                        : std::string("by ") + strsignal(WTERMSIG(status));
            // Ended by the wait itself: the reason it was ended stays first.
            if (endSignal != SIGTERM)
                noteFailure("the command ended " + how);
            else
                noteCommandFailure(how, errors);
            return false;
        }
        if (ended < 0 && errno != EINTR) return false;
        exitIfQuitRequested();
        if (patient && printingCancelled()) {
            cancelled = true;
            patient = false;
        }
        if (!patient && endSignal != 0 && Clock::now() - since > commandEndGrace) {
            ::kill(group, endSignal);
            endSignal = endSignal == SIGTERM ? SIGKILL : 0;
            since = Clock::now();
        }
        ::poll(nullptr, 0, 10);
    }
}

} // namespace

void setPortStallLimitForTests(std::chrono::milliseconds limit) {
    stallLimit = limit.count() > 0 ? limit : portStallLimit;
}

void setPortWriteForTests(PortWrite write) {
    portWrite = write ? write : ::write;
}

// The command runs in a process group of its own (so that an abandoned job
// can end all of it) with the signals at their defaults, its input the
// port, its output /dev/null and its error output kept in memory (for the
// reason of a failure).
bool PrinterPort::startCommand(const std::string& command) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    errorOutput = ::memfd_create("mirl-port-errors", MFD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errorOutput >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorOutput, STDERR_FILENO);
    else
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);
    char shell[] = "/bin/sh", option[] = "-c";
    std::string text = command;
    char* arguments[] = {shell, option, text.data(), nullptr};
    pid_t process = -1;
    const int failed = ::posix_spawn(&process, shell, &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        if (errorOutput >= 0) ::close(errorOutput);
        errorOutput = -1;
        return false;
    }
    descriptor = ends[1];
    commandProcess = process;
    return true;
}

void setPortPath(const std::string& path) {
    portPathSet = path;
}

const std::string& portFailure() {
    return failureReason;
}

bool PrinterPort::open() {
    abandon();
    failureReason.clear();
    const char* setting = std::getenv(printerPortVariable);
    const bool fromSetting = portPathSet.empty() && setting && *setting;
    const bool named = !portPathSet.empty() || fromSetting;
    const std::string port = !portPathSet.empty() ? portPathSet
                             : fromSetting        ? setting
                                                  : defaultPortFile;

    if (fromSetting && port[0] == '|') {
        if (!startCommand(port.substr(1))) {
            noteFailure("the command could not be started");
            return false;
        }
        makeNonBlocking(descriptor);
        kind = Kind::command;
        return true;
    }

    if (!portPathSet.empty() && dos::namesStandardOutput(port)) {
        // Standard output as it is, whatever it is (a redirected file is
        // written in place, not replaced).
        descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            noteErrno(errno);
            return false;
        }
        kind = Kind::device;
        return true;
    }
    // A path the user named may be a link to the printer device; the
    // default file's name is never followed.
    struct stat status {};
    const int found = named ? ::stat(port.c_str(), &status) : ::lstat(port.c_str(), &status);
    if (found == 0 && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode) &&
        !S_ISDIR(status.st_mode)) {
        // A device or a named pipe: written in place, opened without
        // waiting. A pipe nobody reads (or a device with nothing behind it)
        // is a printer off line: the user is asked, and Retry opens again.
        for (;;) {
            descriptor = ::open(port.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
            if (descriptor >= 0) break;
            const int error = errno;
            if (error != ENXIO || !retryOffLinePrinter()) {
                noteFailure(error == ENXIO && S_ISFIFO(status.st_mode) ? "nobody reads the pipe"
                                                                       : std::strerror(error));
                return false;
            }
        }
        kind = Kind::device;
        return true;
    }
    if (found == 0 && S_ISDIR(status.st_mode)) {
        noteFailure(port + " is a directory");
        return false;
    }
    // A file (or a name for one, or a link planted there): a temporary file
    // beside it, renamed over it when the page is done.
    descriptor = dos::createFileBeside(port, ".lpt1-job-", temporaryPath);
    if (descriptor < 0) {
        noteErrno(errno);
        return false;
    }
    targetPath = port;
    kind = Kind::replacedFile;
    return true;
}

bool PrinterPort::waitForPort(bool& saidWritable) {
    pollfd port{descriptor, POLLOUT, 0};
    // A signal ends either wait early: looked at next.
    if (saidWritable)
        ::poll(nullptr, 0, refusedWriteSlice_ms);
    else
        saidWritable = ::poll(&port, 1, waitSlice_ms) > 0;
    exitIfQuitRequested();
    if (printingCancelled()) {
        cancelRequested = true;
        return false;
    }
    return true;
}

bool PrinterPort::write(const uint8_t* bytes, std::size_t count) {
    if (kind == Kind::closed) return false;
    cancelRequested = false;
    Clock::time_point lastTaken = Clock::now();
    bool saidWritable = false; // poll said so and the port took nothing since
    while (count > 0) {
        const ssize_t written = portWrite(descriptor, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
            lastTaken = Clock::now();
            saidWritable = false;
            continue;
        }
        const int error = written < 0 ? errno : 0;
        const bool full = error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
        if (full && Clock::now() - lastTaken < stallLimit) {
            if (!waitForPort(saidWritable)) return false;
            continue;
        }
        if (!retryOffLinePrinter()) {
            if (full || error == 0)
                noteFailure(
                    "the port took nothing for " +
                    std::to_string(
                        std::chrono::duration_cast<std::chrono::seconds>(stallLimit).count()) +
                    " s");
            else
                noteErrno(error);
            return false;
        }
        lastTaken = Clock::now();
    }
    return true;
}

bool PrinterPort::closeDescriptor(bool finished) {
    bool ok = true;
    if (descriptor >= 0) ok = ::close(descriptor) == 0;
    if (!ok && finished) noteErrno(errno);
    descriptor = -1;
    if (kind == Kind::command && commandProcess > 0) {
        ok = reapCommand(commandProcess, finished, cancelRequested, errorOutput) && ok;
        commandProcess = -1;
    }
    if (errorOutput >= 0) {
        ::close(errorOutput);
        errorOutput = -1;
    }
    return ok;
}

bool PrinterPort::commit() {
    if (kind == Kind::closed) return false;
    cancelRequested = false;
    bool ok = closeDescriptor(true);
    if (kind == Kind::replacedFile) {
        if (ok) ok = ::rename(temporaryPath.c_str(), targetPath.c_str()) == 0;
        if (!ok) noteErrno(errno);
        if (!ok) ::unlink(temporaryPath.c_str());
    }
    kind = Kind::closed;
    targetPath.clear();
    temporaryPath.clear();
    return ok;
}

void PrinterPort::abandon() {
    if (kind == Kind::closed) return;
    closeDescriptor(false);
    if (kind == Kind::replacedFile) ::unlink(temporaryPath.c_str());
    kind = Kind::closed;
    targetPath.clear();
    temporaryPath.clear();
}

bool printingCancelled() {
    const int file = ::open(printerExchangeFile(printerCancelFileName).c_str(),
                            O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    ::unlink(printerExchangeFile(printerCancelFileName).c_str());
}

} // namespace printers
