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
//
// Reading a directory costs with its size (100,000 files: tens of
// milliseconds, and a plot looks its input up twice), so a component is
// first tried by its name: one lstat of the exact spelling. Failing that,
// a name of ASCII characters can only match ASCII entries that differ from
// it in the case of its letters, and those spellings, tried with lstat in
// byte order, find the same entry as the read would: the first that exists.
// They are tried so only while there are fewer of them than the directory
// has entries (judged by its size); otherwise, and for any other name, the
// directory is read.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"

namespace dos {

namespace detail {

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lowerAscii(char c) {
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

std::uint64_t caseSpellingCount(std::string_view name) {
    constexpr int mostLetters = 62; // beyond: more than a 64-bit count
    int letters = 0;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) return 0;
        if (upperAscii(c) != lowerAscii(c) && ++letters > mostLetters) return UINT64_MAX;
    }
    return std::uint64_t{1} << letters;
}

std::optional<std::string>
firstCaseSpelling(std::string_view name, const std::function<bool(const std::string&)>& exists) {
    std::vector<std::size_t> letters;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upperAscii(name[i]) != lowerAscii(name[i])) letters.push_back(i);
    const std::uint64_t count = caseSpellingCount(name);
    if (count == UINT64_MAX) return std::nullopt; // not to be counted through
    std::string spelling(name);
    // Spelling k has letter j (of n) in lower case where bit n-1-j of k is
    // set: upper case sorts first, so counting up is byte order.
    for (std::uint64_t k = 0; k < count; ++k) {
        for (std::size_t j = 0; j < letters.size(); ++j) {
            const bool lower = (k >> (letters.size() - 1 - j)) & 1;
            const char c = name[letters[j]];
            spelling[letters[j]] = lower ? lowerAscii(c) : upperAscii(c);
        }
        if (exists(spelling)) return spelling;
    }
    return std::nullopt;
}

std::string firstEntryMatching(const std::string& directory, std::string_view component) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return {};
    std::string best;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (equalIgnoringDosCase(dosNameFromHost(name), component) && (best.empty() || name < best))
            best = name;
    }
    closedir(dir);
    return best;
}

} // namespace detail

namespace {

// An lstat of one spelling costs about what reading and comparing this
// many directory entries does (bench/dos: 1 us against 0.33 us an entry);
// and what an entry takes of a directory's size (ext4 stores about 20 to 30
// bytes for a short name, tmpfs counts 20). A file system whose directories
// tell no size by their entries gets the read.
constexpr std::uint64_t entriesPerSpelling = 4;
constexpr std::uint64_t directoryBytesPerEntry = 24;

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool entryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` that `component` names, spelt as on disk, or the
// component itself when none does.
std::string resolveComponent(const std::string& directory, const std::string& component) {
    if (component == "." || component == "..") return component;
    const std::string typed = detail::hostNameFromDos(component);
    const std::string prefix = directory.empty() ? "" : directory + "/";
    if (entryExists(prefix + typed)) return typed;
    const std::uint64_t spellings = detail::caseSpellingCount(component);
    struct stat folder;
    if (spellings > 0 && stat(directory.empty() ? "." : directory.c_str(), &folder) == 0 &&
        spellings <= static_cast<std::uint64_t>(folder.st_size) / directoryBytesPerEntry /
                         entriesPerSpelling) {
        const auto found = detail::firstCaseSpelling(
            component, [&](const std::string& spelling) { return entryExists(prefix + spelling); });
        return found ? *found : typed;
    }
    const std::string best = detail::firstEntryMatching(directory, component);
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
