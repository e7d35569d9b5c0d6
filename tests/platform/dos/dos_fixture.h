// A scratch directory to work in, with helpers to lay out files, and the
// DOS services' seams put back after every test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_testing.h"

class DosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldDirectory = std::filesystem::current_path();
        char pattern[] = "/tmp/mirl-dos-XXXXXX";
        directory = mkdtemp(pattern);
        std::filesystem::current_path(directory);
        dos::clearFaults();
        dos::harderr(nullptr);
    }
    void TearDown() override {
        dos::clearFaults();
        dos::harderr(nullptr);
        dos::clearTestDate();
        std::filesystem::current_path(oldDirectory);
        // Read-only directories a test made must be writable to be removed.
        for (auto& entry : std::filesystem::recursive_directory_iterator(directory))
            if (entry.is_directory() && !entry.is_symlink())
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
        std::filesystem::remove_all(directory);
    }

    static void writeFile(const std::string& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void makeDirectory(const std::string& path) {
        std::filesystem::create_directories(path);
    }

    std::filesystem::path oldDirectory;
    std::filesystem::path directory;
};
