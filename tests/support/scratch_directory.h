// A scratch directory for one test: made fresh under /tmp and made the
// current directory while it lives; on the way out the old current directory
// is put back and the scratch directory goes with all that the test left in
// it, read-only folders included.
//
// As the first member of a fixture it is made before SetUp and gone after
// TearDown, so the whole test runs inside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

class ScratchDirectory {
  public:
    // The directory is /tmp/<prefix>-XXXXXX.
    explicit ScratchDirectory(std::string_view prefix) {
        std::error_code failed;
        previous = std::filesystem::current_path(failed);
        std::string pattern = "/tmp/" + std::string(prefix) + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            ADD_FAILURE() << "no scratch directory " << pattern << ": " << std::strerror(errno);
            return;
        }
        directory = pattern;
        std::filesystem::current_path(directory, failed);
        if (failed) ADD_FAILURE() << "cannot work in " << directory << ": " << failed.message();
    }
    ~ScratchDirectory() {
        if (directory.empty()) return;
        std::error_code failed;
        std::filesystem::current_path(previous, failed);
        openUp();
        std::filesystem::remove_all(directory, failed);
        if (failed)
            ADD_FAILURE() << "scratch directory " << directory
                          << " not removed: " << failed.message();
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Empty when the directory could not be made.
    const std::filesystem::path& path() const { return directory; }

  private:
    // Folders a test made read-only (or unreadable) get their owner's rights
    // back, each before it is entered, so that everything can be removed.
    // Links are not followed.
    void openUp() const {
        namespace fs = std::filesystem;
        std::error_code walking, ignored;
        fs::recursive_directory_iterator entry(directory, walking), end;
        while (!walking && entry != end) {
            if (!entry->is_symlink(ignored) && entry->is_directory(ignored))
                fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
            entry.increment(walking);
        }
    }

    std::filesystem::path previous;
    std::filesystem::path directory;
};
