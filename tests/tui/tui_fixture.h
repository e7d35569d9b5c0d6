// A headless console with the colour defaults in force, in a scratch
// directory so that colour scheme files can be laid out per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

class TuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        oldDirectory = std::filesystem::current_path();
        char pattern[] = "/tmp/mirl-tui-XXXXXX";
        directory = mkdtemp(pattern);
        std::filesystem::current_path(directory);
        initVideo("");
        lastKey = 0;
    }
    void TearDown() override {
        std::filesystem::current_path(oldDirectory);
        std::filesystem::remove_all(directory);
    }
    std::filesystem::path oldDirectory;
    std::filesystem::path directory;
};
