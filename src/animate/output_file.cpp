/*
 * The path goes from open, which creates the temporary file, through an optional early
 * closeStream, to keep, which renames it; the destructor reads kept_ and temporary_ to decide
 * whether anything is left to unlink.
 */
#include "animate/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The temporary name: hidden beside the output, unique to this run.
std::string temporaryPattern(const std::string& path) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.parent_path();
    // For out/a.gif this gives out/.a.gif.partial-XXXXXX; mkstemp needs the six X's last and
    // overwrites them. Sharing the folder keeps the later rename within one file system.
    const std::string name = "." + target.filename().string() + ".partial-XXXXXX";
    return (folder.empty() ? std::filesystem::path(name) : folder / name).string();
}

} // namespace

OutputFile::~OutputFile() {
    if (stream_) std::fclose(stream_);
    if (!kept_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::open(const std::string& path, std::string* why) {
    path_ = path;
    std::string name = temporaryPattern(path);
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Set only once the file exists, so the destructor has no name to unlink after a failed
    // mkstemp.
    temporary_ = name;
    // The mode a new file gets (mkstemp's is 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    stream_ = ::fdopen(descriptor, "wb");
    if (!stream_) {
        ::close(descriptor);
        if (why) *why = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool OutputFile::closeStream() {
    // An already closed stream counts as success, so keep still works after a writer closed it
    // early.
    if (!stream_) return true;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return closed;
}

bool OutputFile::keep(std::string* why) {
    const bool written = closeStream();
    // fclose flushes the last buffered bytes, so its failure can mean a truncated file: the rename
    // is then skipped.
    if (!written || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        if (why) *why = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    kept_ = true;
    return true;
}
