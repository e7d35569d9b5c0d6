// This run's own converted file; see own_file.h.
#include "app/own_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/console.h"

namespace {

// Plain values only: the crash handler reads them.
struct OwnFile {
    // Cleared before the other fields change and set after the last of them, so a handler that
    // interrupts noteOwnFile sees 0 and leaves half-written fields alone.
    volatile std::sig_atomic_t noted = 0;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    char hostPath[PATH_MAX] = ""; // absolute: the handler has no DOS names
};
OwnFile ownFile;

// Size and modification time catch a file rewritten in place, or a new one given a freed inode
// number. hostPath is not compared, so a hard link to the noted file matches too.
bool sameFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_dev == ownFile.device &&
           status.st_ino == ownFile.inode && status.st_size == ownFile.size &&
           status.st_mtim.tv_sec == ownFile.modified.tv_sec &&
           status.st_mtim.tv_nsec == ownFile.modified.tv_nsec;
}

bool stillOwn() {
    struct stat status {};
    return ownFile.noted && ::lstat(ownFile.hostPath, &status) == 0 && sameFile(status);
}

} // namespace

bool wouldBeOwnFile(const char* name) {
    struct stat status {};
    // Any lstat failure counts as no file there, not just a missing name.
    return ::lstat(dos::hostPath(name).c_str(), &status) != 0 || isOwnFile(name);
}

void noteOwnFile(const char* name) {
    forgetOwnFile();
    std::string path = dos::hostPath(name);
    // Made absolute now, so that the removal still finds the file after a change of folder.
    if (!path.empty() && path[0] != '/') {
        char folder[PATH_MAX];
        if (!::getcwd(folder, sizeof folder)) return;
        path = std::string(folder) + "/" + path;
    }
    struct stat status {};
    // The >= keeps room for the closing zero: PATH_MAX - 1 characters still fit. A symbolic link
    // is not followed, so it is never noted.
    if (path.size() >= sizeof ownFile.hostPath || ::lstat(path.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return;
    std::memcpy(ownFile.hostPath, path.c_str(), path.size() + 1);
    ownFile.device = status.st_dev;
    ownFile.inode = status.st_ino;
    ownFile.size = status.st_size;
    ownFile.modified = status.st_mtim;
    ownFile.noted = 1;
}

bool isOwnFile(const char* name) {
    if (!ownFile.noted) return false;
    struct stat status {};
    return ::lstat(dos::hostPath(name).c_str(), &status) == 0 && sameFile(status);
}

void forgetOwnFile() {
    ownFile.noted = 0;
}

void removeOwnFile() {
    if (stillOwn()) dos::unlink(ownFile.hostPath);
    forgetOwnFile();
}

void removeOwnFileAfterCrash() {
    if (stillOwn()) ::unlink(ownFile.hostPath);
    ownFile.noted = 0;
}
