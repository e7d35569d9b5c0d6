// fnsplit and getdate.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_seams.h"

namespace dos {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// `capacity` counts the terminator and must be at least 1; a longer part is cut to `capacity - 1`
// characters.
void copyPart(char* out, std::size_t capacity, std::string_view part) {
    if (!out) return;
    const std::size_t length = std::min(part.size(), capacity - 1);
    // An absent part is a default view whose data pointer is null, which memcpy must not be given
    // even for zero bytes.
    if (length > 0) std::memcpy(out, part.data(), length);
    out[length] = '\0';
}

DateHook dateHook = nullptr;

} // namespace

// A null path splits like an empty one: flags 0 and every non-null output set to "".
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    std::string_view rest = path ? path : "";
    int flags = 0;
    std::string_view drivePart;
    // Any character before the colon counts as a drive here, whereas hostPath accepts only a
    // letter.
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
        flags |= DRIVE;
    }
    std::size_t lastSeparator = std::string_view::npos;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (isSeparator(rest[i])) lastSeparator = i;
    std::string_view dirPart;
    if (lastSeparator != std::string_view::npos) {
        // The directory keeps its last separator, so "C:\PICS\MOON.PCX" gives "C:", "\PICS\",
        // "MOON" and ".PCX", which joined rebuild the path.
        dirPart = rest.substr(0, lastSeparator + 1);
        rest.remove_prefix(lastSeparator + 1);
        flags |= DIRECTORY;
    }
    std::string_view namePart = rest, extPart;
    // "." and ".." are names without an extension.
    if (rest != "." && rest != "..") {
        // The last dot decides: "A.B.C" gives "A.B" and ".C", while ".PCX" is all extension and
        // leaves FILENAME unset.
        const std::size_t dot = rest.rfind('.');
        if (dot != std::string_view::npos) {
            namePart = rest.substr(0, dot);
            extPart = rest.substr(dot);
            flags |= EXTENSION;
        }
    }
    if (!namePart.empty()) flags |= FILENAME;
    if (rest.find_first_of("*?") != std::string_view::npos) flags |= WILDCARDS;
    copyPart(drive, MAXDRIVE, drivePart);
    copyPart(dir, MAXDIR, dirPart);
    copyPart(name, MAXFILE, namePart);
    copyPart(ext, MAXEXT, extPart);
    return flags;
}

void setDateHook(DateHook hook) {
    dateHook = hook;
}

void getdate(date* today) {
    if (!today) return;
    if (dateHook) {
        dateHook(today);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    today->da_year = local.tm_year + 1900;
    today->da_mon = static_cast<char>(local.tm_mon + 1);
    today->da_day = static_cast<char>(local.tm_mday);
}

} // namespace dos
