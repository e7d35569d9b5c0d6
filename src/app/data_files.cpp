// Finds the shipped files (the manual, the colour scheme): the current
// directory first, then where the program is installed.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "app/setup_screen.h"
#include "platform/console.h"

namespace {

bool readable(const std::string& path) {
    if (FILE* file = dos::fopen(path.c_str(), "rb")) {
        dos::fclose(file);
        return true;
    }
    return false;
}

// The installed data folders: the one the build configured, and the one
// beside the executable (bin/../share/mirl) for a moved installation.
std::array<std::string, 2> installedFolders() {
    std::string besideProgram;
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) besideProgram = (exe.parent_path().parent_path() / "share" / "mirl").string();
    return {MIRL_DATA_DIR, besideProgram};
}

} // namespace

const char* dataFileName(const char* name) {
    static std::string found;
    if (readable(name)) return name;
    for (const std::string& folder : installedFolders()) {
        if (folder.empty()) continue;
        const std::string path = folder + "/" + name;
        if (::access(path.c_str(), R_OK) == 0) {
            found = path;
            return found.c_str();
        }
    }
    return name;
}
