// The tiled printer page and its paper face.
#include "platform/printers/printer_page.h"

#include <algorithm>
#include <cstring>

namespace printers {

// Width and height are the picture's, not the paper's: a turned page keeps its tiles in picture
// order and is only turned when paper rows are read.
void PrinterPage::reset(int width, int height, bool turned, bool wide) {
    // Byte offsets into tiles and kept rows are multiplied by this, so it must not change while
    // any of them hold dots.
    dotBytes = wide ? sizeof(uint32_t) : 1;
    pictureWidth = width;
    pictureHeight = height;
    landscape = turned;
    // Rounded up, so a picture one dot wider than a whole number of tiles gets a further tile for
    // that dot.
    tilesAcross = (width + tileSide - 1) >> tileShift;
    tilesDown = (height + tileSide - 1) >> tileShift;
    // Without the clear, resize would keep the tiles already there, with the last page's dots and
    // perhaps another dot size.
    tiles.clear();
    tiles.resize(static_cast<std::size_t>(tilesAcross) * tilesDown);
    allocatedTiles = 0;
    ink = noInk;
    streamed = {};
    printableFirst = 0;
    // With 0 and INT_MAX nothing is clipped until clipPaperColumns is called.
    printableEnd = INT_MAX;
}

// Paper columns, `first` included and `end` not. Only reading is affected: tiles and ink bounds
// keep what was drawn, so whoever wants the unclipped bounds must ask paperInk before this call.
void PrinterPage::clipPaperColumns(int first, int end) {
    printableFirst = first;
    printableEnd = end;
}

// Blanks the dots of a row part that lie outside the printable columns. With columns 75 to 119
// printable, a part from 50 of 100 dots loses its first 25 (75 - 50) and its last 30 (150 - 120).
// The clamps cover a part wholly inside or outside.
void PrinterPage::clearUnprintable(int from, int count, uint8_t* out) const {
    const std::size_t bytes = dotBytes;
    const int before = std::clamp(printableFirst - from, 0, count);
    std::memset(out, 0, static_cast<std::size_t>(before) * bytes);
    const int after = std::clamp(from + count - printableEnd, 0, count);
    std::memset(out + static_cast<std::size_t>(count - after) * bytes, 0,
                static_cast<std::size_t>(after) * bytes);
}

// Gives the memory back rather than just emptying the vectors, and drops the row maker with
// whatever it holds. The picture's size, ink bounds and clip stay until the next reset.
void PrinterPage::release() {
    tiles.clear();
    tiles.shrink_to_fit();
    allocatedTiles = 0;
    streamed = {};
    wordRow.clear();
    wordRow.shrink_to_fit();
}

// An upright page keeps the maker and calls it while paper rows are read. A turned page calls it
// here for every row, because one paper row needs a dot from each picture row.
void PrinterPage::streamRows(int x, int y, int width, int height, RowMaker rows, uint8_t bitInk) {
    streamed = {};
    if (width <= 0 || height <= 0) return;
    streamed.left = x;
    streamed.top = y;
    streamed.width = width;
    streamed.height = height;
    // The dots are not known yet, so the whole rectangle counts as ink; its top and bottom rows
    // are enough to stretch the bounds around it.
    addInk(x, x + width - 1, y);
    addInk(x, x + width - 1, y + height - 1);
    if (!landscape) {
        streamed.make = std::move(rows);
        streamed.rowBytes = static_cast<std::size_t>(width) * dotBytes;
        // A ring: row r lives in slot r % streamedRows. A picture with fewer rows never wraps, so
        // its own height is enough.
        streamed.kept.resize(streamed.rowBytes *
                             static_cast<std::size_t>(std::min(height, streamedRows)));
        return;
    }
    streamed.whole = true;
    // Packed bits can stand for one ink only, so a wide page keeps its full words.
    if (wide()) bitInk = 0;
    streamed.bitInk = bitInk;
    // Packed rows round up to whole bytes: 10 dots take (10 + 7) / 8 = 2 bytes instead of 10.
    streamed.rowBytes = bitInk != 0 ? static_cast<std::size_t>(width + 7) / 8
                                    : static_cast<std::size_t>(width) * dotBytes;
    streamed.kept.resize(streamed.rowBytes * static_cast<std::size_t>(height));
    std::vector<uint8_t> dots(static_cast<std::size_t>(width));
    // The kept rows start as paper; a row that cannot be made ends them.
    for (int r = 0; r < height && !streamed.failed; ++r) {
        uint8_t* kept = streamed.kept.data() + static_cast<std::size_t>(r) * streamed.rowBytes;
        if (bitInk == 0) {
            streamed.failed = !rows(r, kept);
            continue;
        }
        // Made unpacked first, so a row that fails halfway leaves its packed row as paper.
        streamed.failed = !rows(r, dots.data());
        if (streamed.failed) continue;
        // The leftmost dot is the highest bit: dot 10 sets 0x80 >> 2 = 0x20 in byte 1. Any colour
        // but 0 becomes ink.
        for (int k = 0; k < width; ++k)
            if (dots[static_cast<std::size_t>(k)] != 0)
                kept[k >> 3] = static_cast<uint8_t>(kept[k >> 3] | (0x80 >> (k & 7)));
    }
    streamed.made = height;
}

// Makes rows in order until the wanted one is in the ring. The caller has checked that the row
// lies in the picture. The pointer holds only until a later row takes over its slot.
const uint8_t* PrinterPage::streamedRow(int row) const {
    const int wanted = row - streamed.top;
    const auto slot = [this](int r) {
        return streamed.kept.data() +
               static_cast<std::size_t>(r % streamedRows) * streamed.rowBytes;
    };
    // Rows the reader skipped are made as well, so the maker is asked for each row once, counting
    // up from 0.
    while (streamed.made <= wanted) {
        uint8_t* dots = slot(streamed.made);
        // After the first failure the maker is not called again and the remaining rows are paper;
        // the watch in PrinterDriver::close then abandons the page.
        if (streamed.failed || !streamed.make(streamed.made, dots)) {
            streamed.failed = true;
            std::memset(dots, 0, streamed.rowBytes);
        }
        ++streamed.made;
    }
    // A row read again after it was given up is paper: the encoders never
    // look back that far.
    if (wanted < streamed.made - streamedRows) return nullptr;
    return slot(wanted);
}

// Replaces the dots of `out` that fall in the streamed rectangle, paper dots included, and leaves
// the others as tileRowPart wrote them.
void PrinterPage::overlayStreamed(int row, int from, int count, uint8_t* out) const {
    const int end = from + count;
    if (!streamed.whole) {
        if (row < streamed.top || row >= streamed.top + streamed.height) return;
        // Only the overlap is copied. For a picture at 100, 50 wide, a part from 120 of 100 dots
        // gives first 120 and last 150: 30 dots, read from dot 20 of the kept row.
        const int first = std::max(from, streamed.left);
        const int last = std::min(end, streamed.left + streamed.width);
        if (first >= last) return;
        const uint8_t* dots = streamedRow(row);
        uint8_t* dest = out + static_cast<std::size_t>(first - from) * dotBytes;
        const std::size_t bytes = static_cast<std::size_t>(last - first) * dotBytes;
        if (dots)
            std::memcpy(dest, dots + static_cast<std::size_t>(first - streamed.left) * dotBytes,
                        bytes);
        else
            std::memset(dest, 0, bytes);
        return;
    }
    // Turned: paper row `row` is picture column `row`, paper column c
    // picture row pictureHeight - 1 - c.
    const int k = row - streamed.left;
    if (k < 0 || k >= streamed.width) return;
    // Picture rows count from the other end as paper columns: with pictureHeight 1000, top 100 and
    // height 300 the picture covers columns 600 to 899.
    const int first = std::max(from, pictureHeight - streamed.top - streamed.height);
    const int last = std::min(end, pictureHeight - streamed.top);
    if (first >= last) return;
    // The picture's columns are read a band at a time, turned into paper
    // rows: each kept row is read once a band, not once a column.
    const int height = streamed.height;
    // Reading paper rows in order fills each band once; jumping back and forth between bands would
    // turn them anew every time.
    if (k < streamed.bandFirst || k >= streamed.bandFirst + turnedBandRows) {
        streamed.bandFirst = k - k % turnedBandRows;
        streamed.band.assign(static_cast<std::size_t>(turnedBandRows) *
                                 static_cast<std::size_t>(height) * dotBytes,
                             0);
        // The last band may have fewer columns than turnedBandRows; reading on would run past the
        // end of the kept rows.
        const int columns = std::min(turnedBandRows, streamed.width - streamed.bandFirst);
        for (int r = 0; r < height; ++r) {
            const uint8_t* kept =
                streamed.kept.data() + static_cast<std::size_t>(r) * streamed.rowBytes;
            // Paper column height - 1 - r of the band's paper rows.
            if (wide()) {
                // Kept row r becomes one column of the band: row 0 of 300 goes to column 299.
                // Stepping by `height` dots moves down to the next paper row.
                uint8_t* dest =
                    streamed.band.data() + static_cast<std::size_t>(height - 1 - r) * dotBytes;
                for (int j = 0; j < columns;
                     ++j, dest += static_cast<std::size_t>(height) * dotBytes)
                    std::memcpy(dest,
                                kept + static_cast<std::size_t>(streamed.bandFirst + j) * dotBytes,
                                dotBytes);
                continue;
            }
            uint8_t* dest = streamed.band.data() + (height - 1 - r);
            for (int j = 0; j < columns; ++j, dest += height) {
                const int column = streamed.bandFirst + j;
                *dest = streamed.bitInk == 0                                ? kept[column]
                        : (kept[column >> 3] & (0x80 >> (column & 7))) != 0 ? streamed.bitInk
                                                                            : uint8_t{0};
            }
        }
    }
    // Paper column c is band column c - (pictureHeight - top - height).
    const int bandColumn = first - (pictureHeight - streamed.top - height);
    std::memcpy(out + static_cast<std::size_t>(first - from) * dotBytes,
                streamed.band.data() + (static_cast<std::size_t>(k - streamed.bandFirst) *
                                            static_cast<std::size_t>(height) +
                                        static_cast<std::size_t>(bandColumn)) *
                                           dotBytes,
                static_cast<std::size_t>(last - first) * dotBytes);
}

// make_unique zeroes the array, so a new tile is all paper and only ink has to be written.
void PrinterPage::allocate(Tile& tile) {
    tile = std::make_unique<uint8_t[]>(std::size_t{tileSide} * tileSide * dotBytes);
    ++allocatedTiles;
}

// Colour 0 on an existing tile erases the dot, but the ink bounds never shrink: they may enclose
// more than the ink that is left.
void PrinterPage::set(int x, int y, uint8_t colour) {
    Tile& tile = tileOf(x, y);
    if (!tile) {
        if (colour == 0) return; // paper on paper
        allocate(tile);
    }
    if (wide()) {
        // A plain index, without the trueColourDot mark that PrinterDriver::putRowRgb sets on
        // true-colour dots.
        const uint32_t word = colour;
        std::memcpy(tile.get() + tileOffset(x, y), &word, sizeof word);
    } else {
        tile[tileOffset(x, y)] = colour;
    }
    if (colour != 0) addInk(x, x, y);
}

void PrinterPage::setRow(int x, int y, const uint8_t* colours, int count) {
    if (!wide()) {
        setRowBytes<1>(x, y, colours, count);
        return;
    }
    // Colour indices as the words of a wide page.
    wordRow.assign(colours, colours + count);
    setRowWide(x, y, wordRow.data(), count);
}

// A page of one byte a dot has no room for these words, so there the row is dropped.
void PrinterPage::setRowWide(int x, int y, const uint32_t* colours, int count) {
    if (wide())
        setRowBytes<sizeof(uint32_t)>(x, y, reinterpret_cast<const uint8_t*>(colours), count);
}

// `size` must equal dotBytes; both callers choose it by wide(). The offsets into `colours` use the
// one, those into the tiles the other.
template <std::size_t size>
void PrinterPage::setRowBytes(int x, int y, const uint8_t* colours, int count) {
    static_assert(size == 1 || size == sizeof(uint32_t));
    // A dot is paper when all its bytes are 0.
    const auto paper = [colours](int k) {
        const uint8_t* dot = colours + static_cast<std::size_t>(k) * size;
        if constexpr (size == 1) {
            return *dot == 0;
        } else {
            uint32_t word = 0;
            std::memcpy(&word, dot, size);
            return word == 0;
        }
    };
    // The row's first and last dot of ink, if it has any.
    int first = 0;
    while (first < count && paper(first)) ++first;
    // In a row without ink `first` ends at count, so neither the bounds nor the test for a new
    // tile below take effect. Ink at dots 3 and 6 of 10 gives first 3 and last 6.
    int last = count - 1;
    while (last > first && paper(last)) --last;
    if (first < count) addInk(x + first, x + last, y);
    // Tile by tile along the row; a tile that is not there yet is made only
    // where ink lands in it.
    for (int done = 0; done < count;) {
        const int at = x + done;
        // The dots up to the next tile edge, or to the row's end if that comes first.
        const int now = std::min(count - done, tileSide - (at & (tileSide - 1)));
        Tile& tile = tileOf(at, y);
        if (!tile && done + now > first && done <= last) {
            // A tile between the first and last ink can still get nothing but paper, so its own
            // dots are looked through before memory is spent on it.
            int k = done;
            while (k < done + now && paper(k)) ++k;
            if (k < done + now) allocate(tile);
        }
        // An existing tile takes the paper dots too, since they may cover earlier ink.
        if (tile)
            std::memcpy(tile.get() + tileOffset(at, y),
                        colours + static_cast<std::size_t>(done) * size,
                        static_cast<std::size_t>(now) * size);
        done += now;
    }
}

// Looks at the tiles alone, where a missing one reads as paper; streamed rows are merged in
// paperRowPart.
uint8_t PrinterPage::at(int x, int y) const {
    const uint8_t* tile = tileAt(x, y);
    return tile ? tile[tileOffset(x, y)] : 0;
}

uint8_t PrinterPage::paperAt(int column, int row) const {
    if (column < printableFirst || column >= printableEnd) return 0;
    return landscape ? at(row, pictureHeight - 1 - column) : at(column, row);
}

// The order matters: the tiles fill every dot of `out`, the streamed picture goes over them, and
// the clip comes last so that it blanks streamed dots as well. `out` must hold count * dotBytes
// bytes.
void PrinterPage::paperRowPart(int row, int from, int count, uint8_t* out) const {
    tileRowPart(row, from, count, out);
    if (streamed.active()) overlayStreamed(row, from, count, out);
    clearUnprintable(from, count, out);
}

// On a page of one byte a dot `out` is left untouched.
void PrinterPage::paperRowPartWide(int row, int from, int count, uint32_t* out) const {
    if (wide()) paperRowPart(row, from, count, reinterpret_cast<uint8_t*>(out));
}

void PrinterPage::tileRowPart(int row, int from, int count, uint8_t* out) const {
    const int end = from + count;
    if (!landscape) {
        // Tile by tile along the row.
        for (int x = from; x < end;) {
            const int now = std::min(end - x, tileSide - (x & (tileSide - 1)));
            const uint8_t* tile = tileAt(x, row);
            uint8_t* dest = out + static_cast<std::size_t>(x - from) * dotBytes;
            if (tile)
                std::memcpy(dest, tile + tileOffset(x, row),
                            static_cast<std::size_t>(now) * dotBytes);
            else
                std::memset(dest, 0, static_cast<std::size_t>(now) * dotBytes);
            x += now;
        }
        return;
    }
    // Paper row `row` is picture column `row`, read bottom to top: paper
    // column c is picture row pictureHeight - 1 - c.
    const int x = row;
    for (int column = from; column < end;) {
        const int y = pictureHeight - 1 - column;
        // Going up from offset 5 within the tile there are 6 dots, offsets 5 to 0, before the tile
        // above begins.
        const int now = std::min(end - column, (y & (tileSide - 1)) + 1); // down to the tile's top
        const uint8_t* tile = tileAt(x, y);
        uint8_t* dest = out + static_cast<std::size_t>(column - from) * dotBytes;
        if (!tile) {
            std::memset(dest, 0, static_cast<std::size_t>(now) * dotBytes);
        } else if (!wide()) {
            const uint8_t* source = tile + tileOffset(x, y);
            // One picture row up is tileSide dots back in the tile.
            for (int i = 0; i < now; ++i) dest[i] = source[-i * tileSide];
        } else {
            const uint8_t* source = tile + tileOffset(x, y);
            const std::ptrdiff_t up =
                std::ptrdiff_t{tileSide} * static_cast<std::ptrdiff_t>(dotBytes);
            for (int i = 0; i < now; ++i)
                std::memcpy(dest + static_cast<std::size_t>(i) * dotBytes, source - i * up,
                            dotBytes);
        }
        column += now;
    }
}

// Ink is kept in picture coordinates and turned here. With pictureHeight 1000, ink in rows 100 to
// 399 becomes paper columns 600 to 899, and the picture's columns become paper rows.
InkBounds PrinterPage::paperInk() const {
    if (ink.empty()) return InkBounds{};
    InkBounds paper = ink;
    if (landscape)
        paper = {pictureHeight - 1 - ink.bottom, ink.left, pictureHeight - 1 - ink.top, ink.right};
    paper.left = std::max(paper.left, printableFirst);
    paper.right = std::min(paper.right, printableEnd - 1);
    // Clipping can push left past right when all the ink lies in a margin; that is answered with
    // plain empty bounds.
    return paper.empty() ? InkBounds{} : paper;
}

} // namespace printers
