// The device tests run on the headless console and the graphics library's
// in-memory displays and printer drivers, in a scratch directory that the
// test chdirs into (the "$$$" files and the printer port file land there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/device_table.h"
#include "platform/graphics.h"
#include "platform/graphics/graphics_driver.h"
#include "support/headless.h"
#include "support/plain_console.h"
#include "support/printer_drivers.h"
#include "support/scratch_directory.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace devicestest {

inline std::vector<uint8_t> readBytes(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class DevicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("MIRL_LPT1");
        startPlainConsole();
        // The platform's part of the start-up: the printer driver files.
        providePrinterDriverFiles();
        devicesState.reset();
        headless::clearRecords();
    }
    void TearDown() override { closegraph(); }
    void pushKeys(const std::vector<int16_t>& keys) {
        for (int16_t key : keys) headless::pushKeyCode(key);
    }
    // All keys used and none wanted beyond them.
    void expectKeysUsedUp() {
        EXPECT_EQ(headless::pendingKeys(), 0u) << "keys left over";
        EXPECT_EQ(headless::exhaustedReads(), 0) << "more keys were read than scripted";
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-devices"};
    const std::filesystem::path& directory = scratch.path();
};

} // namespace devicestest
