// The plot run end to end on the headless console, the in-memory displays
// and the real printer drivers (writing to LPT1.PRN in a scratch directory
// that the test chdirs into). The setup screen's file loading is replaced by
// a stand-in that opens a ".RAW" file as it is named.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/plot_run.h"
#include "app/setup_screen.h"
#include "devices/device_table.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"
#include "platform/graphics/graphics_driver.h"
#include "support/graphics_call_log.h"
#include "support/headless.h"
#include "support/plain_console.h"
#include "support/printer_drivers.h"
#include "support/scratch_directory.h"
#include "support/screen_spy.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/windows.h"

namespace plotruntest {

using Bytes = std::vector<uint8_t>;

// The stand-in's record: how often it was asked to load.
inline int loadCalls = 0;

inline Bytes readBytes(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// An 8-bit elevation file: a ramp rising to the right.
inline Bytes elevationFile(int width, int length, int maxValue) {
    Bytes bytes;
    for (int word : {width, length, 1, maxValue}) {
        bytes.push_back(static_cast<uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
    }
    for (int y = 0; y < length; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(static_cast<uint8_t>(maxValue ? x * maxValue / width : 0));
    return bytes;
}

// Passes everything to the headless back end and notes row 25 as it is
// each time the screen is pushed out (what the user gets to see).
struct MessageSpy final : PassThroughBackend {
    std::vector<std::string> messages;

    void flush() override {
        const std::string row = trimmed(headless::rowText(25));
        if (messages.empty() || messages.back() != row) messages.push_back(row);
        inner->flush();
    }
};

// A display window that never opens, as where there is no display server.
struct NoWindow final : DisplayWindow {
    bool open(const FrameBuffer&, const Palette&, const char*) override { return false; }
    void close() override {}
};

class PlotRunTest : public ::testing::Test {
  protected:
    static constexpr const char* mapName = "MAP.RAW";
    static constexpr int mapWidth = 64;
    static constexpr int mapLength = 12;

    void SetUp() override {
        ::unsetenv("MIRL_LPT1");
        startPlainConsole();
        registerDisplayDrivers();
        providePrinterDriverFiles();
        installPrinterDrivers();
        appState.reset();
        engineState.reset();
        plotSettings = PlotSettings{"", 16, 5, 2, 7};
        std::strcpy(plotSettings.fileName, mapName);
        loadCalls = 0;
        writeBytes(mapName, elevationFile(mapWidth, mapLength, 255));
        headless::clearRecords();
        graphicsCallLog().clear();
    }
    void TearDown() override {
        closegraph();
        setDisplayWindow(nullptr);
        if (plotFile) dos::fclose(plotFile);
        plotFile = nullptr;
    }

    // Opens the map as the setup screen's file field would.
    void loadMap() {
        ASSERT_EQ(loadPlotFile(), 1);
        loadCalls = 0;
    }
    void pushKeys(const std::vector<int16_t>& keys) {
        for (int16_t key : keys) headless::pushKeyCode(key);
    }
    // A key the plot's looks between rows do not see; the wait after the
    // plot gets it.
    void pushKeyAfterThePlot(int16_t key) { headless::pushKeyCode(key, plotLooks); }
    // More looks than the plot of the map makes (one per row).
    static constexpr int plotLooks = 10 * mapLength;
    void expectKeysUsedUp() {
        EXPECT_EQ(headless::pendingKeys(), 0u) << "keys left over";
        EXPECT_EQ(headless::exhaustedReads(), 0) << "more keys were read than scripted";
    }

    // The calls of one operation in the graphics log.
    std::vector<GraphicsCall> calls(const std::string& operation) const {
        std::vector<GraphicsCall> found;
        for (const GraphicsCall& call : graphicsCallLog())
            if (call.operation == operation) found.push_back(call);
        return found;
    }
    std::string messageLine() const { return trimmed(headless::rowText(25)); }
    bool highBeepSounded() const {
        for (const headless::Tone& tone : headless::tones())
            if (tone.frequency == beepFrequency) return true;
        return false;
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-plotrun"};
};

} // namespace plotruntest
