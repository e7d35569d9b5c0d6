// DOS names on the Linux file system and DOS wildcard matching.
//
// A DOS name is split at "\" and "/"; a leading "X:" drive is dropped (there
// is one file system); a leading separator starts at the root, anything else
// at the current directory. Each component is looked up in the directory
// built so far: an entry spelt exactly so (in UTF-8) wins, else the first
// entry (in byte order) whose DOS form equals it ignoring case: that is how
// a name listed with the stand-in glyph for a character code page 437 lacks
// finds its file again. Components that find nothing are kept as typed (in
// UTF-8), so that a new file gets the name the program gave it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"

namespace dos {

namespace detail {

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

static char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string absoluteHostPath(const std::string& hostPath) {
    std::string path = hostPath;
    if (path.empty() || path[0] != '/') {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) path = std::string(buffer) + "/" + path;
    }
    return std::filesystem::path(path).lexically_normal().string();
}

} // namespace detail

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The entry of `directory` that `component` names, spelt as on disk, or the
// component itself when none does.
std::string resolveComponent(const std::string& directory, const std::string& component) {
    if (component == "." || component == "..") return component;
    const std::string dirPath = directory.empty() ? "." : directory;
    const std::string typed = detail::hostNameFromDos(component);
    std::string exact = directory.empty() ? typed : directory + "/" + typed;
    struct stat info;
    if (lstat(exact.c_str(), &info) == 0) return typed;
    DIR* dir = opendir(dirPath.c_str());
    if (!dir) return typed;
    std::string best;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (detail::equalIgnoringDosCase(detail::dosNameFromHost(name), component) &&
            (best.empty() || name < best))
            best = name;
    }
    closedir(dir);
    return best.empty() ? typed : best;
}

} // namespace

std::string hostPath(const char* dosName) {
    if (!dosName) return {};
    std::string_view name = dosName;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        name.remove_prefix(2);
    std::string path;
    bool fromRoot = !name.empty() && isSeparator(name[0]);
    if (fromRoot) path = "/";
    bool any = false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (end > start) {
            std::string component(name.substr(start, end - start));
            std::string directory = path;
            if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
            std::string resolved = resolveComponent(directory, component);
            if (!path.empty() && path.back() != '/') path += '/';
            path += resolved;
            any = true;
        }
        start = end + 1;
    }
    if (!any && !fromRoot && dosName[0] != '\0') return ".";
    return path;
}

namespace {

// Glob matching of one name: "*" any run, "?" one character or none when
// only a dot or the end follows it in the pattern.
bool globMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    const char p = pattern[0];
    if (p == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (globMatch(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (p == '?') {
        const std::string_view rest = pattern.substr(1);
        if (!name.empty() && name[0] != '.' && globMatch(rest, name.substr(1))) return true;
        // DOS lets a "?" stand for nothing at the end of a name or extension.
        if ((name.empty() || name[0] == '.') && (rest.empty() || rest[0] == '.' || rest[0] == '?'))
            return globMatch(rest, name);
        return false;
    }
    if (name.empty()) return false;
    if (detail::equalIgnoringDosCase(pattern.substr(0, 1), name.substr(0, 1)))
        return globMatch(pattern.substr(1), name.substr(1));
    return false;
}

} // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern.empty() || name.empty()) return false;
    if (name == "." || name == "..") {
        // "." and ".." have no name or extension of their own: they match a
        // pattern made only of wildcards ("*.*", "*.", "????????.???").
        const std::size_t dot = pattern.rfind('.');
        const std::string_view base = pattern.substr(0, dot);
        const std::string_view ext =
            dot == std::string_view::npos ? std::string_view{} : pattern.substr(dot + 1);
        return !base.empty() && base.find_first_not_of("*?") == std::string_view::npos &&
               ext.find_first_not_of("*?") == std::string_view::npos;
    }
    if (pattern == "*.*" || pattern == "*") return true;
    if (pattern.back() == '.') {
        // Names without an extension only.
        if (name.find('.') != std::string_view::npos) return false;
        return globMatch(pattern.substr(0, pattern.size() - 1), name);
    }
    if (globMatch(pattern, name)) return true;
    // A trailing ".*" also matches a name without a dot, as "*.*" does.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return globMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

} // namespace dos
