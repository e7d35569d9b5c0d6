// A new, empty file made beside a path, so that the path is only ever
// replaced by a rename: the DOS streams opened in a "w" mode and the printer
// port's file jobs write this way.
#pragma once

#include <string>

namespace dos {

// Creates a file of a unique name starting with `prefix` in the directory
// of `path`, mode 0666 less the umask (or the permission bits of the
// regular file at `path` it is to replace), closed on exec. Its descriptor,
// its path in `made`; -1 with errno set when it cannot be made.
int createFileBeside(const std::string& path, const char* prefix, std::string& made);

// Whether `path` names the program's standard output: "-" or /dev/stdout
// (written through descriptor 1 as it is, never replaced: it may be a
// redirected regular file, which /dev/stdout would name).
inline bool namesStandardOutput(const std::string& path) {
    return path == "-" || path == "/dev/stdout";
}

} // namespace dos
