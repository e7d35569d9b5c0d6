#include "printer_fixture.h"

namespace printertest {

Raster drawTestPicture(bool island) {
    const int width = getmaxx() + 1, height = getmaxy() + 1, colours = getmaxcolor() + 1;
    const int ink = colours - 1;
    Raster picture(width, height);
    auto plot = [&](int x, int y, int colour) {
        putpixel(x, y, colour);
        picture.set(x, y, static_cast<uint32_t>(colour));
    };
    // Noise first, so that later strokes lie over it.
    for (int y = height / 2; y < height * 7 / 8; ++y)
        for (int x = width / 2; x < width * 7 / 8; ++x) {
            const unsigned hash = (static_cast<unsigned>(x) * 2654435761u) ^
                                  (static_cast<unsigned>(y) * 40503u + 17u) * 2246822519u;
            plot(x, y, static_cast<int>((hash >> 13) % static_cast<unsigned>(colours)));
        }
    const int blockColour = colours > 2 ? 1 + colours / 3 : 1;
    const int left = width / 8, top = height / 8, right = width / 4, bottom = height / 3;
    setfillstyle(SOLID_FILL, blockColour);
    bar(left, top, right, bottom);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) picture.set(x, y, static_cast<uint32_t>(blockColour));
    // Rows through the library's row put: `row` from x0 on, clipped to the
    // page as putpixel would clip each dot.
    auto plotRow = [&](int x0, int y, const std::vector<int16_t>& row) {
        putpixelRow(x0, y, row.data(), static_cast<int>(row.size()));
        for (std::size_t k = 0; k < row.size(); ++k) {
            const int x = x0 + static_cast<int>(k);
            if (x >= 0 && x < width) picture.set(x, y, static_cast<uint32_t>(row[k] % colours));
        }
    };
    // A stretch of paper through the middle of the block.
    plotRow(left + 1, (top + bottom) / 2, std::vector<int16_t>((right - left) / 2, 0));
    if (island) return picture;
    // Colours and paper across the whole page and over both side edges,
    // tile after tile.
    std::vector<int16_t> across(static_cast<std::size_t>(width) + 6);
    for (std::size_t k = 0; k < across.size(); ++k)
        across[k] = static_cast<int16_t>(k * 5 / 3 % static_cast<std::size_t>(colours));
    plotRow(-3, height * 3 / 8, across);
    for (int x = 0; x < width; ++x) {
        plot(x, 0, ink);
        plot(x, height - 1, ink);
    }
    for (int y = 0; y < height; ++y) {
        plot(0, y, ink);
        plot(width - 1, y, ink);
    }
    for (int y = 0; y < height; ++y) plot(y * (width - 1) / (height - 1), y, ink);
    return picture;
}

Raster onPaper(const Raster& picture, bool landscape) {
    if (!landscape) return picture;
    Raster paper(picture.height, picture.width);
    for (int row = 0; row < paper.height; ++row)
        for (int column = 0; column < paper.width; ++column)
            paper.set(column, row, picture.at(row, picture.height - 1 - column));
    return paper;
}

} // namespace printertest
