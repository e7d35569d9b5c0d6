// The printer port LPT1. The environment variable MIRL_LPT1 names it: a
// path (a file, a device, a named pipe), or "|command" to hand the job to a
// command run by the shell (its own output goes to /dev/null, so it cannot
// disturb the screen); unset or empty, the job goes to the file "LPT1.PRN"
// in the current directory. A path set by setPortPath (the command line's
// -o) takes the place of all that: always a path, never a command.
//
// A job for a path that is a regular file (or does not exist yet) is written
// to a temporary file beside it and renamed over it when the page is done:
// each job replaces the last one whole, an abandoned job leaves the last
// one untouched, and a symbolic link planted under the name is replaced,
// never followed. Other paths (devices, pipes) are written as they are.
//
// A device or a command is written without blocking: while the port takes
// nothing the job waits for it in short slices, and Esc, "bgican.$$$" and a
// quit signal are looked at between them. A port that has taken nothing for
// portStallLimit, or a write it refuses (the device full, an I/O error, a
// reader or command that went away), is the DOS critical error "printer
// off-line": the critical-error handler answers retry (the wait starts
// again) or fail. A command port's process is ended when its job is
// abandoned.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace printers {

inline constexpr const char* printerPortVariable = "MIRL_LPT1";
inline constexpr const char* defaultPortFile = "LPT1.PRN";
// How long a port may take nothing before it counts as off-line.
inline constexpr std::chrono::milliseconds portStallLimit{5000};
// The path every later job goes to instead of what MIRL_LPT1 names; ""
// puts MIRL_LPT1 back.
void setPortPath(const std::string& path);
// Why the last job's port failed (the system's text, errno's, or the
// command's end), "" when it did not: what the command line adds to
// "Graphics I/O error".
const std::string& portFailure();
// Tests make the wait shorter; zero puts portStallLimit back.
void setPortStallLimitForTests(std::chrono::milliseconds limit);
// Tests stand in for the port's write(2); nullptr puts it back.
using PortWrite = ssize_t (*)(int descriptor, const void* bytes, std::size_t count);
void setPortWriteForTests(PortWrite write);

class PrinterPort {
  public:
    PrinterPort() = default;
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;
    ~PrinterPort() { abandon(); }

    // Opens the port set by setPortPath, else named now by MIRL_LPT1. False when it cannot be
    // opened.
    bool open();
    bool isOpen() const { return kind != Kind::closed; }
    // Sends all of `bytes`; false when the port failed and the handler said
    // fail, when the page was abandoned while the port took nothing
    // (cancelled() then says so), or when the port is not open.
    bool write(const uint8_t* bytes, std::size_t count);
    // Whether the last write stopped for Esc or "bgican.$$$".
    bool cancelled() const { return cancelRequested; }
    // The job is complete: closes the port and puts the file in place.
    // False when that failed (or the command reported failure).
    bool commit();
    // The job is abandoned: closes the port; a file job leaves nothing.
    void abandon();

  private:
    enum class Kind { closed, replacedFile, device, command };
    bool startCommand(const std::string& command);
    // Closes the port; `finished`: a command is waited for, else ended.
    bool closeDescriptor(bool finished);
    // Waits up to a slice for the port to take data; false when the page
    // is to be abandoned. `saidWritable`: poll said the port is writable
    // and it took nothing since; then the wait is a short sleep instead.
    bool waitForPort(bool& saidWritable);

    Kind kind = Kind::closed;
    int descriptor = -1;
    pid_t commandProcess = -1;
    int errorOutput = -1; // the command's standard error, in memory
    bool cancelRequested = false;
    std::string targetPath;    // the file a file job replaces
    std::string temporaryPath; // where it is written meanwhile
};

// Whether the page is to be abandoned: "bgican.$$$" in the current directory
// with 0xFF as its first byte, or Esc waiting on the keyboard (then read;
// any other key stays queued).
bool printingCancelled();
// Removes a "bgican.$$$" left from an earlier job.
void removeStaleCancelFile();

} // namespace printers
