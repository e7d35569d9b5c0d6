// A printer page in memory. Pages are large (a letter page at 720 dpi is
// 48 million dots) and mostly paper, so the page is kept in tiles of
// 256 x 256 dots that are allocated when the first ink lands in them; a
// page with one 1024 x 768 picture costs a few megabytes at any resolution.
//
// The page has two faces: the picture as drawn (x to the right, y down, the
// size getmaxx/getmaxy report) and the paper as the printer moves over it
// (columns across the paper, rows down the paper). In portrait they are the
// same. In landscape the picture lies turned a quarter clockwise on the
// paper: its top edge along the right edge of the paper, its left edge
// along the top, so the sheet turned a quarter to the left shows it upright.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace printers {

// A rectangle of dots, both corners included; empty when right < left.
struct InkBounds {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
};

class PrinterPage {
  public:
    static constexpr int tileShift = 8;
    static constexpr int tileSide = 1 << tileShift;

    // A blank page: the picture `width` x `height` dots; `landscape` turns it
    // on the paper as described above. A wide page keeps 32 bits a dot
    // (trueColourDot | 0xRRGGBB, or a colour index), for pages in true
    // colour; the calls taking bytes then take and give such words.
    void reset(int width, int height, bool landscape, bool wide = false);
    bool wide() const { return dotBytes != 1; }
    static constexpr uint32_t trueColourDot = 0x1000000;
    void release();

    int width() const { return pictureWidth; }
    int height() const { return pictureHeight; }

    void set(int x, int y, uint8_t colour);
    // Sets dots (x + k, y), k = 0..count-1, all on the page: the same as set
    // for each.
    void setRow(int x, int y, const uint8_t* colours, int count);
    // setRow of a wide page.
    void setRowWide(int x, int y, const uint32_t* colours, int count);
    // The dot as set (streamed rows are seen only through paperRowPart).
    uint8_t at(int x, int y) const;

    // The paper face.
    int paperWidth() const { return landscape ? pictureHeight : pictureWidth; }
    int paperHeight() const { return landscape ? pictureWidth : pictureHeight; }
    uint8_t paperAt(int column, int row) const;
    // Copies dots [0, paperWidth) of paper row `row` into `out`.
    void paperRow(int row, uint8_t* out) const { paperRowPart(row, 0, paperWidth(), out); }
    // Copies dots [from, from + count) of paper row `row` (all on the paper)
    // into `out` (of a wide page: 4 bytes a dot, as uint32_t).
    void paperRowPart(int row, int from, int count, uint8_t* out) const;
    void paperRowPartWide(int row, int from, int count, uint32_t* out) const;
    // A rectangle of the paper holding every dot of ink (it may hold more),
    // inside the printable columns.
    InkBounds paperInk() const;
    // Only paper columns [first, end) can be printed: the page reads as
    // paper outside them (every column, as after reset, until this is set).
    void clipPaperColumns(int first, int end);

    // Memory held by the tiles, in bytes.
    std::size_t tileBytes() const {
        return allocatedTiles * std::size_t{tileSide} * tileSide * dotBytes;
    }

    // Rows of a picture made on demand (a wide page's: uint32_t a dot);
    // false when a row cannot be made.
    using RowMaker = std::function<bool(int row, uint8_t* dots)>;
    // Picture rows [y, y + height) of columns [x, x + width) (all on the
    // page) come from `rows`, asked for in order, and replace whatever was
    // set there; their rectangle counts as ink. On a page that is not
    // turned they are made as paper rows are read, at most streamedRows of
    // them kept: rows must then be read in order, none more than
    // streamedRows above the lowest read so far. A turned page reads the
    // picture by its columns, so its rows are made now and kept whole: as
    // bits where `bitInk` is not 0 (every dot of another colour than 0
    // reads back as bitInk), else a byte a dot.
    static constexpr int streamedRows = 256;
    static constexpr int turnedBandRows = 64;
    void streamRows(int x, int y, int width, int height, RowMaker rows, uint8_t bitInk);
    // Whether a streamed row could not be made (it and the rows after it
    // read as paper): the page is not the picture and is not to be sent.
    bool streamFailed() const { return streamed.failed; }
    // Bytes the streamed rows keep.
    std::size_t streamedBytes() const { return streamed.kept.capacity(); }

  private:
    using Tile = std::unique_ptr<uint8_t[]>;
    Tile& tileOf(int x, int y) {
        return tiles[static_cast<std::size_t>(y >> tileShift) * tilesAcross + (x >> tileShift)];
    }
    void allocate(Tile& tile);
    std::size_t tileOffset(int x, int y) const {
        return (static_cast<std::size_t>(y & (tileSide - 1)) * tileSide + (x & (tileSide - 1))) *
               dotBytes;
    }
    // setRow of dots of `size` bytes each (dotBytes: 1, or 4 on a wide page).
    template <std::size_t size> void setRowBytes(int x, int y, const uint8_t* colours, int count);
    // Widens the ink to hold (left, y) and (right, y).
    void addInk(int left, int right, int y) {
        ink.left = std::min(ink.left, left);
        ink.right = std::max(ink.right, right);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
    }
    const uint8_t* tileAt(int x, int y) const {
        return tiles[static_cast<std::size_t>(y >> tileShift) * tilesAcross + (x >> tileShift)]
            .get();
    }

    // The streamed rectangle. Not turned: the last streamedRows rows made
    // of it, row r of the picture at kept[(r - top) % streamedRows]. Turned:
    // all of them, rowBytes a row.
    struct StreamedRows {
        int left = 0, top = 0, width = 0, height = 0;
        RowMaker make;
        int made = 0; // rows made so far
        bool failed = false;
        std::vector<uint8_t> kept;
        bool whole = false;
        uint8_t bitInk = 0;
        std::size_t rowBytes = 0;
        // Turned: the paper rows of picture columns [bandFirst, bandFirst +
        // turnedBandRows), `height` dots each.
        std::vector<uint8_t> band;
        int bandFirst = -turnedBandRows;
        bool active() const { return width > 0; }
    };
    const uint8_t* streamedRow(int row) const;
    // Paper row `row`'s dots of the streamed rectangle over `out`, which
    // holds paper columns [from, from + count).
    void overlayStreamed(int row, int from, int count, uint8_t* out) const;
    // paperRowPart from the tiles alone.
    void tileRowPart(int row, int from, int count, uint8_t* out) const;
    // Paper over the dots of `out` (paper columns [from, from + count))
    // outside the printable columns.
    void clearUnprintable(int from, int count, uint8_t* out) const;
    mutable StreamedRows streamed;
    int printableFirst = 0, printableEnd = INT_MAX; // paper columns

    int pictureWidth = 0, pictureHeight = 0;
    bool landscape = false;
    std::size_t dotBytes = 1;
    int tilesAcross = 0, tilesDown = 0;
    std::vector<Tile> tiles;
    std::size_t allocatedTiles = 0;
    // setRow's colour indices as the words of a wide page, kept from row to
    // row.
    std::vector<uint32_t> wordRow;
    // In picture coordinates; with no ink the extreme values, so that
    // adding ink is min and max alone.
    InkBounds ink = noInk;
    static constexpr InkBounds noInk{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

} // namespace printers
