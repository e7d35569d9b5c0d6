// The engine's tests run on the headless console and the in-memory display
// drivers, in a scratch directory that the test chdirs into. Elevation files
// and PCX pictures are built here, byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/plot_recipe.h"
#include "engine/random_generator.h"
#include "engine/row_source.h"
#include "engine/stereogram.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"
#include "platform/graphics/graphics_driver.h"
#include "support/graphics_call_log.h"
#include "support/headless.h"
#include "support/scratch_directory.h"
#include "support/sized_display.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/tui_state.h"

namespace enginetest {

using Bytes = std::vector<uint8_t>;

inline void putWord(Bytes& bytes, int value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An elevation file: header, then the samples (row by row) at dataSize.
inline Bytes elevationBytes(int width, int length, int dataSize, int maxValue,
                            const std::vector<int>& samples) {
    Bytes bytes;
    putWord(bytes, width);
    putWord(bytes, length);
    putWord(bytes, dataSize);
    putWord(bytes, maxValue);
    for (int sample : samples) {
        if (dataSize == 2)
            putWord(bytes, sample);
        else
            bytes.push_back(static_cast<uint8_t>(sample));
    }
    return bytes;
}

// A map of width x length samples made by f(x, y).
inline std::vector<int> makeMap(int width, int length, const std::function<int(int, int)>& f) {
    std::vector<int> samples;
    samples.reserve(static_cast<std::size_t>(width) * length);
    for (int y = 0; y < length; ++y)
        for (int x = 0; x < width; ++x) samples.push_back(f(x, y));
    return samples;
}

// Every row a source hands out, as cells of a row buffer `cells` wide.
inline std::vector<std::vector<int16_t>> rowsOfSource(RowSource& source, int cells) {
    std::vector<std::vector<int16_t>> rows;
    for (int y = 0; y < source.header.length; ++y) {
        std::vector<int16_t> row(static_cast<std::size_t>(cells), int16_t{-7});
        EXPECT_TRUE(source.readRow(row.data(), cells));
        rows.push_back(row);
    }
    return rows;
}

// Expects the source (just opened) to hand out the header and rows of the
// elevation file, then to finish well.
inline void expectTheRowsOfTheFile(RowSource& source, const char* fileName, int cells) {
    FILE* file = dos::fopen(fileName, "rb");
    ASSERT_NE(file, nullptr);
    ElevationHeader fileHeader{};
    readElevationHeader(file, &fileHeader);
    FileRows fromFile(file, fileHeader);
    EXPECT_EQ(std::memcmp(&source.header, &fileHeader, sizeof fileHeader), 0);
    EXPECT_TRUE(rowsOfSource(source, cells) == rowsOfSource(fromFile, cells));
    EXPECT_TRUE(source.finish());
    dos::fclose(file);
}

// A display device of any size for the cases the linked modes do not cover,
// which tells a test of each dot it is given.
struct TestDisplay : SizedDisplay {
    using SizedDisplay::SizedDisplay;
    void putPixel(int x, int y, uint8_t colour) override {
        if (onPixel) onPixel(x, y);
        page.at(x, y) = colour;
    }
    std::function<void(int, int)> onPixel;
};

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        reset();
    }
    // Back to a fresh start within the same test: no device open, a clean
    // screen, the start values and a zero row buffer.
    void reset() {
        closegraph();
        headless::start();
        tuiState.reset();
        engineState.reset();
        initVideo("");
        registerfarbgidriver(svga16DriverImage());
        registerfarbgidriver(svga256DriverImage());
        registerfarbgidriver(hercDriverImage());
        graphicsCallLog().clear();
    }
    void TearDown() override { closegraph(); }

    // Opens a linked display mode; asserts it opened.
    void openDisplay(int driver, int mode) {
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void openTestDisplay(TestDisplay& display) {
        provideDriverFile(&display);
        int driver = installuserdriver(display.name(), nullptr);
        int mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    // Paints the whole device in `colour`, so that untouched pixels show.
    void paintBackground(int colour) {
        setfillstyle(SOLID_FILL, colour);
        bar(0, 0, getmaxx(), getmaxy());
        graphicsCallLog().clear();
    }

    // Writes the file, opens it, reads its header, seeds and plots with the
    // header's fields as the setup screen and the plot run would.
    struct PlotOutcome {
        int16_t result;
        long position; // where the plot left the file
    };
    // The classic plot through plotStereogram, as the setup screen plots;
    // another algorithm through a recipe of the same settings.
    PlotOutcome plotFile(const Bytes& bytes, int16_t patternWidth, int16_t maxElevation,
                         uint32_t seed = 0, PlotAlgorithm algorithm = PlotAlgorithm::classic) {
        writeFile("plot.raw", bytes);
        FILE* file = dos::fopen("plot.raw", "rb");
        EXPECT_NE(file, nullptr);
        if (!file) return {-9, -1};
        readElevationHeader(file, &elevationHeader);
        seedGenerator(seed);
        int16_t result = 0;
        if (algorithm == PlotAlgorithm::classic) {
            result = plotStereogram(file, elevationHeader.width, elevationHeader.length,
                                    elevationHeader.dataSize, patternWidth, maxElevation);
        } else {
            FileRows rows(file, elevationHeader);
            result =
                plotStereogramRows(rows, settingsRecipe(patternWidth, maxElevation, algorithm));
        }
        const long position = dos::ftell(file);
        dos::fclose(file);
        return {result, position};
    }

    // A recipe of the settings in force: plotSettings' colours and seed,
    // elevationHeader's maxValue.
    static PlotRecipe settingsRecipe(int patternWidth, int maxElevation,
                                     PlotAlgorithm algorithm = PlotAlgorithm::classic) {
        PlotRecipe recipe;
        recipe.algorithm = algorithm;
        recipe.patternWidth = patternWidth;
        recipe.maxElevation = maxElevation;
        recipe.maxValue = elevationHeader.maxValue;
        recipe.maxColors = plotSettings.maxColors;
        recipe.seed = plotSettings.seed;
        return recipe;
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-engine"};
};

} // namespace enginetest
