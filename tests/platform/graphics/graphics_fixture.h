// The graphics library with the three linked display drivers registered and
// no window: displays live in memory, where the tests read them.
#pragma once

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/graphics/display_window.h"

struct OpenedMode {
    int driver;
    int mode;
};

class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setDisplayWindow(nullptr);
        registerfarbgidriver(svga16DriverImage());
        registerfarbgidriver(svga256DriverImage());
        registerfarbgidriver(hercDriverImage());
        graphresult();
    }
    void TearDown() override {
        closegraph();
        setDisplayWindow(nullptr);
        graphresult();
    }

    // initgraph with the given numbers; the driver number as initgraph left it.
    static int open(int driver, int mode) {
        initgraph(&driver, &mode, "");
        return driver;
    }
    // Opens a mode that must open.
    static void openOk(int driver, int mode) {
        const int result = open(driver, mode);
        ASSERT_EQ(graphresult(), grOk) << "driver " << driver << " mode " << mode;
        ASSERT_EQ(result, driver);
    }
    static int pixel(int x, int y) { return lastDisplayFrame().at(x, y); }
    // How many pixels of the frame are not colour 0.
    static int litPixels() {
        int count = 0;
        for (uint8_t value : lastDisplayFrame().pixels) count += value != 0;
        return count;
    }
};
