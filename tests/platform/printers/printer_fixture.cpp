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
    if (island) return picture;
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
