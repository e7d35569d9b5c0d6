// The DOS directory search on a Linux directory.
//
// findfirst reads the whole directory once, keeps the entries that match the
// wildcard and the attribute mask (names in code page 437, as DOS shows
// them: dos_codepage.cpp) in name order ("." and ".." first, as DOS
// lists them), and hands them out one by one through the search block.
// Attributes are made the way DOS would show them: 10h directory, 01h not
// writable by the user (or by anyone), 02h a name beginning with a dot, 20h
// on every file.
// Entries that are neither files nor directories (devices, pipes, sockets,
// dangling links) are system entries, 04h, so that a picker never opens one.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"

namespace dos {

struct SearchEntry {
    std::string name; // upper-cased, in code page 437
    uint8_t attrib;
    uint32_t size;
};
struct SearchEntries {
    std::vector<SearchEntry> entries;
};

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string upperCased(std::string_view name) {
    std::string result(name);
    for (char& c : result) c = detail::upperDos(c);
    return result;
}

// Which kinds the mask lets through besides normal files.
bool admitted(uint8_t attrib, int mask) {
    constexpr uint8_t special = FA_HIDDEN | FA_SYSTEM | FA_DIREC;
    return (attrib & special & ~mask) == 0;
}

uint8_t attributesOf(const std::string& path, std::string_view name, const struct stat& info) {
    uint8_t attrib = 0;
    if (S_ISDIR(info.st_mode))
        attrib |= FA_DIREC;
    else if (S_ISREG(info.st_mode))
        attrib |= FA_ARCH;
    else
        attrib |= FA_SYSTEM;
    if (name.size() > 0 && name[0] == '.') attrib |= FA_HIDDEN;
    // Read-only: the user may not write it, or (for a user such as root whom
    // nothing stops) no one has the write permission.
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((info.st_mode & anyWrite) == 0 || (access(path.c_str(), W_OK) != 0 && errno != ENOENT))
        attrib |= FA_RDONLY;
    return attrib;
}

bool isRoot(const std::string& directory) {
    struct stat here, root;
    if (stat(directory.c_str(), &here) != 0 || stat("/", &root) != 0) return false;
    return here.st_dev == root.st_dev && here.st_ino == root.st_ino;
}

// The matching entries of the search the block describes; false (errno set)
// when the directory cannot be read.
bool collect(const ffblk& block, SearchEntries& found) {
    const std::string& directory = block.searchDirectory;
    const std::string& pattern = block.searchPattern;
    const int mask = block.searchAttrib;
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    std::vector<SearchEntry> files;
    bool hasDot = false, hasDotDot = false;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            (name == "." ? hasDot : hasDotDot) = true;
            continue;
        }
        // Listed and matched as DOS shows it: in code page 437.
        const std::string dosName = detail::dosNameFromHost(name);
        if (!matchesWildcard(pattern, dosName)) continue;
        const std::string path =
            directory == "/" ? "/" + std::string(name) : directory + "/" + std::string(name);
        struct stat info;
        if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) // dangling: a system entry
            info.st_mode = S_IFIFO | (info.st_mode & 07777);
        const uint8_t attrib = attributesOf(path, name, info);
        if (!admitted(attrib, mask)) continue;
        const auto size = static_cast<uint64_t>(info.st_size < 0 ? 0 : info.st_size);
        files.push_back({upperCased(dosName), attrib,
                         static_cast<uint32_t>(
                             std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()))});
    }
    closedir(dir);
    std::sort(files.begin(), files.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    found.entries.clear();
    // DOS lists a subdirectory's own entry and its parent's first; the root
    // has neither.
    if ((mask & FA_DIREC) && !isRoot(directory)) {
        if (hasDot && matchesWildcard(pattern, ".")) found.entries.push_back({".", FA_DIREC, 0});
        if (hasDotDot && matchesWildcard(pattern, ".."))
            found.entries.push_back({"..", FA_DIREC, 0});
    }
    found.entries.insert(found.entries.end(), files.begin(), files.end());
    return true;
}

void fill(ffblk* block, const SearchEntry& entry) {
    block->ff_attrib = entry.attrib;
    block->ff_fsize = entry.size;
    const std::size_t length = std::min(entry.name.size(), sizeof block->ff_name - 1);
    std::memcpy(block->ff_name, entry.name.data(), length);
    block->ff_name[length] = '\0';
}

} // namespace

int findfirst(const char* pathname, ffblk* block, int attrib) {
    if (!pathname || !block) {
        errno = EINVAL;
        return -1;
    }
    std::string_view name = pathname;
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = name.size(); i-- > 0;)
        if (isSeparator(name[i])) {
            cut = i;
            break;
        }
    std::string directoryName;
    std::string_view pattern = name;
    if (cut != std::string_view::npos) {
        directoryName = std::string(name.substr(0, cut + 1));
        pattern = name.substr(cut + 1);
    } else if (name.size() >= 2 && name[1] == ':') {
        directoryName = std::string(name.substr(0, 2));
        pattern = name.substr(2);
    }
    std::string directory = directoryName.empty() ? "." : hostPath(directoryName.c_str());
    if (directory.empty()) directory = ".";
    block->searchDirectory = directory;
    block->searchPattern = std::string(pattern);
    block->searchAttrib = attrib;
    block->searchPosition = 0;
    block->searchEntries.reset();
    const std::string absolute = detail::absoluteHostPath(hostPath(pathname));
    auto found = std::make_shared<SearchEntries>();
    for (;;) {
        int error = detail::takeFault(Operation::findfirst, absolute);
        if (error == 0) {
            if (collect(*block, *found)) break;
            error = errno;
        }
        if (!detail::retryAfter(error, false)) {
            errno = ENOENT;
            return -1;
        }
    }
    block->searchEntries = found;
    if (pattern.empty() || attrib == FA_LABEL || found->entries.empty()) {
        errno = ENOENT;
        return -1;
    }
    fill(block, found->entries[0]);
    block->searchPosition = 1;
    return 0;
}

int findnext(ffblk* block) {
    if (!block) {
        errno = EINVAL;
        return -1;
    }
    const std::string absolute =
        detail::absoluteHostPath(block->searchDirectory + "/" + block->searchPattern);
    for (;;) {
        const int error = detail::takeFault(Operation::findnext, absolute);
        if (error == 0) break;
        if (!detail::retryAfter(error, false)) {
            errno = error;
            return -1;
        }
    }
    if (!block->searchEntries) {
        // A block copied without its entries: search again.
        auto found = std::make_shared<SearchEntries>();
        if (!collect(*block, *found)) return -1;
        block->searchEntries = found;
    }
    const auto& entries = block->searchEntries->entries;
    if (block->searchPosition < 0 ||
        static_cast<std::size_t>(block->searchPosition) >= entries.size()) {
        errno = ENOENT;
        return -1;
    }
    fill(block, entries[static_cast<std::size_t>(block->searchPosition)]);
    ++block->searchPosition;
    return 0;
}

} // namespace dos
