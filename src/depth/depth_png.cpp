// Through the display pictures' PNG writer (png_picture.h): the same way of
// putting a file in its place, rows of 16-bit grey samples.
#include "depth/depth_png.h"

#include <vector>

#include "platform/png_picture.h"

bool writeDepthPng(const std::string& path, DepthRows& rows, void (*progress)(int row, int rows),
                   std::string& why) {
    const int width = rows.header.width, height = rows.header.length;
    PalettePngWriter writer;
    if (!writer.beginGrey16(path, width, height, &why)) return false;
    std::vector<uint16_t> depths(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        rows.readDepths(depths.data());
        if (!writer.writeGreyRow(depths.data())) break;
        if (progress) progress(y + 1, height);
    }
    return writer.finish(&why);
}
