// A scratch directory to work in, with helpers to lay out files, and the
// DOS services' seams put back after every test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_files.h"
#include "support/dos_testing.h"
#include "support/scratch_directory.h"

class DosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::clearFaults();
        dos::harderr(nullptr);
    }
    void TearDown() override {
        dos::clearFaults();
        dos::harderr(nullptr);
        dos::clearTestDate();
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

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-dos"};
    const std::filesystem::path& directory = scratch.path();
};
