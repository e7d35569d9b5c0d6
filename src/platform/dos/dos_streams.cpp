// Buffered files under DOS names.
//
// Streams are the standard library's. A stream that can write is unbuffered,
// so that a write fails in the call that made it, where the critical-error
// handler can still have it retried with nothing lost; reading streams have
// a large buffer. A file opened in a "w" mode is a new file, made beside the
// name and renamed over it: a file, a symbolic or a hard link standing under
// the name is replaced, never written through (a device is written in place,
// a named pipe is refused). A file opened for reading is opened without
// waiting (a named pipe with no writer would hold the program for good) and
// must be a regular file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/dos/critical.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/file_beside.h"

namespace dos {

namespace {

struct StreamInfo {
    std::string absolutePath;
    bool printerPort = false;
    std::unique_ptr<char[]> readBuffer; // a reading stream's, freed after its close
};
// Files are read in long runs (an elevation file row by row, a picture
// whole): a buffer larger than the C library's page takes them in few reads.
constexpr std::size_t readBufferBytes = std::size_t{64} << 10;
std::unordered_map<FILE*, StreamInfo> openStreams;

constexpr mode_t newFileMode = 0666; // narrowed by the umask

struct OpenMode {
    int flags = 0;
    bool writes = false;
    bool creates = false;
    bool truncates = false;
    bool valid = false;
};

OpenMode parseMode(const char* mode) {
    OpenMode result;
    if (!mode || !*mode) return result;
    const bool plus = std::strchr(mode + 1, '+') != nullptr;
    switch (mode[0]) {
    case 'r':
        result.flags = plus ? O_RDWR : O_RDONLY;
        result.writes = plus;
        break;
    case 'w':
        result.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        result.writes = result.creates = result.truncates = true;
        break;
    case 'a':
        result.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        result.writes = result.creates = true;
        break;
    default:
        return result;
    }
    if (std::strchr(mode + 1, 'x')) result.flags |= O_EXCL;
    result.flags |= O_CLOEXEC;
    result.valid = true;
    return result;
}

// A new, empty file put under the name: made beside it, then renamed over
// whatever stood there. -1 with errno set on failure.
int openFresh(const std::string& path) {
    std::string made;
    const int fd = createFileBeside(path, ".mirl-new-", made);
    if (fd < 0) return -1;
    if (::rename(made.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(made.c_str());
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// One attempt at opening; -1 with errno set on failure.
int openOnce(const std::string& path, const OpenMode& mode) {
    if (mode.truncates && !(mode.flags & O_EXCL)) {
        // A file, a link or nothing is replaced; a device is written in
        // place; a pipe or a socket is no file.
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
            return openFresh(path);
        if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
            errno = notAFileError;
            return -1;
        }
    }
    if (mode.writes) return ::open(path.c_str(), mode.flags, newFileMode);
    const int fd = ::open(path.c_str(), mode.flags | O_NONBLOCK, newFileMode);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool isPrinter(FILE* stream) {
    auto it = openStreams.find(stream);
    return it != openStreams.end() && it->second.printerPort;
}

const std::string& pathOf(FILE* stream) {
    static const std::string none;
    auto it = openStreams.find(stream);
    return it == openStreams.end() ? none : it->second.absolutePath;
}

// An injected failure of `operation` on the stream, or 0.
int streamFault(Operation operation, FILE* stream) {
    return detail::faultsArmed() ? detail::takeFault(operation, pathOf(stream)) : 0;
}

// The DOS code for a failed write on the stream: the printer port is always
// "printer off-line"; elsewhere -1 lets the errno decide.
int writeCode(FILE* stream, int error) {
    if (!isPrinter(stream)) return -1;
    return error == EBADF || error == EINVAL ? -1 : criticalPrinterOffLine;
}

} // namespace

int createFileBeside(const std::string& path, const char* prefix, std::string& made) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : path.substr(0, slash);
    made = directory + "/" + prefix + "XXXXXX";
    const int fd = ::mkostemp(made.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // A file that replaces one keeps the permission bits of the one it
    // replaces; a new one has those of a new file.
    struct stat replaced {};
    if (::lstat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        ::fchmod(fd, replaced.st_mode & 0777);
        return fd;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, newFileMode & ~mask);
    return fd;
}

void markPrinterPort(FILE* stream) {
    auto it = openStreams.find(stream);
    if (it != openStreams.end()) it->second.printerPort = true;
}

FILE* fopen(const char* name, const char* mode) {
    const OpenMode openMode = parseMode(mode);
    if (!name || !openMode.valid) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string path = hostPath(name);
    const std::string absolute = detail::absoluteHostPath(path);
    for (;;) {
        int error = detail::takeFault(Operation::open, absolute);
        int fd = -1;
        if (error == 0) {
            fd = openOnce(path, openMode);
            if (fd < 0) error = errno;
        }
        struct stat info;
        if (fd >= 0 && fstat(fd, &info) == 0 &&
            (S_ISDIR(info.st_mode) || (!openMode.writes && !S_ISREG(info.st_mode)))) {
            // DOS opens no directory as a file; what is read is a file on
            // a disk, never a pipe or a device.
            ::close(fd);
            errno = S_ISDIR(info.st_mode) ? EISDIR : notAFileError;
            return nullptr;
        }
        if (fd >= 0) {
            FILE* stream = ::fdopen(fd, mode);
            if (!stream) {
                const int fdopenError = errno;
                ::close(fd);
                errno = fdopenError;
                return nullptr;
            }
            StreamInfo streamInfo{absolute, false, nullptr};
            if (openMode.writes) {
                std::setvbuf(stream, nullptr, _IONBF, 0);
            } else {
                streamInfo.readBuffer.reset(new (std::nothrow) char[readBufferBytes]);
                if (streamInfo.readBuffer)
                    std::setvbuf(stream, streamInfo.readBuffer.get(), _IOFBF, readBufferBytes);
            }
            openStreams[stream] = std::move(streamInfo);
            return stream;
        }
        if (!detail::retryAfter(error, openMode.writes)) {
            errno = error;
            return nullptr;
        }
    }
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, FILE* stream) {
    if (!stream || size == 0 || count == 0) return 0;
    const std::size_t wanted = size * count;
    std::size_t done = 0;
    char* bytes = static_cast<char*>(buffer);
    for (;;) {
        int error = streamFault(Operation::read, stream);
        if (error == 0) {
            done += std::fread(bytes + done, 1, wanted - done, stream);
            if (done == wanted || !std::ferror(stream)) break;
            error = errno;
        }
        if (!detail::retryAfter(error, false)) break;
        std::clearerr(stream);
    }
    return done / size;
}

int fgetc(FILE* stream) {
    if (!stream) return EOF;
    for (;;) {
        int error = streamFault(Operation::read, stream);
        if (error == 0) {
            const int c = getc_unlocked(stream); // one thread: no lock per byte
            if (c != EOF || !std::ferror(stream)) return c;
            error = errno;
        }
        if (!detail::retryAfter(error, false)) return EOF;
        std::clearerr(stream);
    }
}

std::size_t fwrite(const void* buffer, std::size_t size, std::size_t count, FILE* stream) {
    if (!stream || size == 0 || count == 0) return 0;
    const std::size_t wanted = size * count;
    std::size_t done = 0;
    const char* bytes = static_cast<const char*>(buffer);
    for (;;) {
        int error = streamFault(Operation::write, stream);
        if (error == 0) {
            done += std::fwrite(bytes + done, 1, wanted - done, stream);
            if (done == wanted) break;
            error = std::ferror(stream) ? errno : EIO;
        }
        if (!detail::retryAfter(error, true, writeCode(stream, error))) break;
        std::clearerr(stream);
    }
    return done / size;
}

int fseek(FILE* stream, long offset, int whence) {
    if (!stream) return -1;
    return std::fseek(stream, offset, whence);
}

long ftell(FILE* stream) {
    if (!stream) return -1;
    return std::ftell(stream);
}

int fclose(FILE* stream) {
    if (!stream) return EOF;
    // The entry, and with it the stream's buffer, goes after the close.
    const auto entry = openStreams.extract(stream);
    return std::fclose(stream);
}

int unlink(const char* name) {
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    const std::string path = hostPath(name);
    const std::string absolute = detail::absoluteHostPath(path);
    for (;;) {
        int error = detail::takeFault(Operation::unlink, absolute);
        struct stat info;
        if (error == 0 && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
            // Nothing to delete: no question, whatever the directory is
            // (Linux reports a read-only one before a missing name).
            return -1;
        }
        if (error == 0) {
            if (::unlink(path.c_str()) == 0) return 0;
            error = errno;
        }
        if (!detail::retryAfter(error, true)) {
            errno = error;
            return -1;
        }
    }
}

} // namespace dos
