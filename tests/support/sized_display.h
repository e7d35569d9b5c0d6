// An in-memory display of any size and colour count, for the sizes the
// linked modes do not have: the engine's tests, the elevation-plot fuzz
// target and the synthesis benchmark open one by its own driver name. A
// frame device (frameDevice) has its dots set by the graphics library
// itself; otherwise each one comes through putPixel.
#pragma once

#include "platform/graphics.h"
#include "platform/graphics/graphics_driver.h"

struct SizedDisplay : GraphicsDriver {
    SizedDisplay(const char* displayName, int displayWidth, int displayHeight, int displayColours,
                 bool isFrameDevice = false)
        : driverName(displayName), width(displayWidth), height(displayHeight),
          colours(displayColours), frameDevice(isFrameDevice) {}
    const char* name() const override { return driverName; }
    int open(int) override {
        page.reset(width, height, colours);
        return grOk;
    }
    FrameBuffer& frame() override { return page; }
    bool isFrameDevice() const override { return frameDevice; }

    const char* driverName;
    int width, height, colours;
    bool frameDevice;
    FrameBuffer page;
};
