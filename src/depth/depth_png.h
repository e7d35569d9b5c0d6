// The depth picture: a 16-bit grey PNG (white nearest), written row by row
// as the rows are rendered, beside its name and renamed at the end, so a
// failure leaves no picture and an old one as it was.
#pragma once

#include <string>

#include "depth/depth_rows.h"

// Every row of `rows` into `path`; false with why. `progress` (or nullptr)
// is told of each row written.
bool writeDepthPng(const std::string& path, DepthRows& rows, void (*progress)(int row, int rows),
                   std::string& why);
