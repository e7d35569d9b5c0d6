// The graphics library's calls as tests see them, recorded through the
// library's call observer (platform/graphics/graphics_driver.h) from the
// start of the test program on.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/graphics_driver.h"

struct GraphicsCall {
    std::string operation; // "initgraph", "closegraph", "bar", "setfillstyle"
    int a = 0, b = 0, c = 0, d = 0;
};
std::vector<GraphicsCall>& graphicsCallLog();
