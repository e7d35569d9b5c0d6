// Pages whose picture comes as rows made on demand (drawrows): every
// printer's page in both orientations is byte for byte the page of the same
// rows drawn at once, a page not turned keeps only a band of rows, a page
// abandoned asks for none; PostScript at any resolution renders dot for dot
// at that resolution, in 1 bit a dot for two colours; and the open page
// tells its resolution, paper and printable part; a page in true colour is
// an RGB image of its rows, streamed as well.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/printer_pages.h"
#include "platform/printers/printer_page.h"
#include "printer_fixture.h"

namespace printertest {
namespace {

// Rows of noise in colours 0..colours-1 with ink at both ends of every row,
// so that the ink is the whole rectangle; counts the rows it made.
struct NoiseRows final : PictureRows {
    int width, colours;
    int made = 0;
    int failAt = -1; // the row that cannot be made (-1: none)
    NoiseRows(int w, int c) : width(w), colours(c) {}
    int16_t colourAt(int x, int row) const {
        if (x == 0 || x == width - 1) return static_cast<int16_t>(colours - 1);
        const unsigned hash = (static_cast<unsigned>(x) * 2654435761u) ^
                              (static_cast<unsigned>(row) * 40503u + 17u) * 2246822519u;
        return static_cast<int16_t>((hash >> 13) % static_cast<unsigned>(colours));
    }
    bool makeRow(int row, int16_t* out) override {
        ++made;
        if (row == failAt) return false;
        for (int x = 0; x < width; ++x) out[x] = colourAt(x, row);
        return true;
    }
};

struct Mode {
    const char* driver;
    int mode;
};
constexpr Mode everyMode[] = {
    {"EP9PIN", 0}, {"EP9PIN", 1}, {"EP9PIN", 2}, {"EP24PIN", 0}, {"EP24PIN", 1}, {"EP24PIN", 2},
    {"HPLJ2", 0},  {"HPLJ2", 3},  {"HPPJ", 0},   {"HPPJ", 2},    {"PSBGI", 0},
};

class StreamedPage : public PrinterTest {
  protected:
    // The page of a rectangle of noise rows, drawn at once or through drawrows.
    std::string page(const Mode& mode, bool landscape, bool streamed) {
        const int word = mode.mode | printerModeFlag | (landscape ? landscapeModeFlag : 0);
        EXPECT_EQ(openPrinter(mode.driver, word), grOk);
        const int width = (getmaxx() + 1) * 2 / 3, height = (getmaxy() + 1) * 3 / 4;
        const int left = (getmaxx() + 1) / 7, top = (getmaxy() + 1) / 9;
        NoiseRows rows(width, getmaxcolor() + 1);
        if (streamed) {
            drawrows(left, top, width, height, rows);
            // A page not turned makes its rows only while it is sent.
            EXPECT_EQ(rows.made, landscape ? height : 0);
        } else {
            std::vector<int16_t> row(static_cast<std::size_t>(width));
            for (int y = 0; y < height; ++y) {
                rows.makeRow(y, row.data());
                putpixelRow(left, top + y, row.data(), width);
            }
        }
        const printers::PrinterPage& drawn = driver(mode.driver).drawnPage();
        if (streamed && !landscape) {
            EXPECT_EQ(drawn.tileBytes(), 0u);
            EXPECT_LE(drawn.streamedBytes(),
                      static_cast<std::size_t>(width) * printers::PrinterPage::streamedRows);
        }
        closegraph();
        EXPECT_EQ(graphresult(), grOk);
        EXPECT_EQ(rows.made, height);
        return printed();
    }
};

TEST_F(StreamedPage, RowsMadeOnDemandGiveThePageOfRowsDrawnAtOnce) {
    for (const Mode& mode : everyMode)
        for (const bool landscape : {false, true}) {
            SCOPED_TRACE(std::string(mode.driver) + " mode " + std::to_string(mode.mode) +
                         (landscape ? " landscape" : " portrait"));
            const std::string drawn = page(mode, landscape, false);
            const std::string streamed = page(mode, landscape, true);
            ASSERT_FALSE(drawn.empty());
            EXPECT_TRUE(drawn == streamed) << "the pages differ";
        }
}

TEST_F(StreamedPage, AnAbandonedPageAsksForNoRows) {
    ASSERT_EQ(openPrinter("PSBGI", 0 | printerModeFlag), grOk);
    NoiseRows rows(100, 256);
    drawrows(10, 10, 100, 50, rows);
    std::ofstream(printerCancelFileName, std::ios::binary)
        .put(static_cast<char>(printerCancelByte));
    closegraph();
    EXPECT_EQ(rows.made, 0);
    EXPECT_EQ(driver("PSBGI").lastOutcome(), printers::JobOutcome::cancelled);
    EXPECT_FALSE(printedExists());
}

TEST_F(StreamedPage, ARowThatCannotBeMadeAbandonsThePageAndAsksForNoMore) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        ASSERT_EQ(openPrinter("HPLJ2", 3 | printerModeFlag | (landscape ? landscapeModeFlag : 0)),
                  grOk);
        NoiseRows rows(200, 2);
        rows.failAt = 90;
        drawrows(20, 20, 200, 150, rows);
        closegraph();
        EXPECT_EQ(rows.made, 91);
        EXPECT_EQ(driver("HPLJ2").lastOutcome(), printers::JobOutcome::cancelled);
        EXPECT_FALSE(printedExists());
    }
}

// Ghostscript at `dotsPerInch` on the test sheet.
Raster renderAt(const std::string& bytes, int dotsPerInch, const char* device) {
    bool ok = false;
    const Raster dots = readPnm(runFilter(
        std::string("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=") + device + " -r" +
            std::to_string(dotsPerInch) +
            " -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -dNOINTERPOLATE -sOutputFile=- - | pamtopnm",
        bytes, ok));
    EXPECT_TRUE(ok) << "gs failed";
    return dots;
}

TEST_F(StreamedPage, PostScriptAtAnyResolutionRendersDotForDotThere) {
    struct Case {
        int dotsPerInch;
        bool twoColours;
    };
    const Case cases[] = {{72, true}, {300, true}, {600, false}, {1200, true}, {2400, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dotsPerInch) + " dpi" + (c.twoColours ? ", 1 bit" : ""));
        requestPrinterPage({c.dotsPerInch, c.twoColours});
        ASSERT_EQ(openPrinter("PSBGI", 0 | printerModeFlag), grOk);
        // The test sheet, 1.5 x 1 inch, in dots of the resolution asked for.
        ASSERT_EQ(getmaxx() + 1, c.dotsPerInch * 3 / 2);
        ASSERT_EQ(getmaxy() + 1, c.dotsPerInch);
        const int pageWidth = getmaxx() + 1, pageHeight = getmaxy() + 1;
        const int width = c.dotsPerInch / 2 + 3, height = c.dotsPerInch / 3 + 1;
        const int left = c.dotsPerInch / 5 + 1, top = c.dotsPerInch / 7 + 2;
        NoiseRows rows(width, c.twoColours ? 2 : 256);
        drawrows(left, top, width, height, rows);
        closegraph();
        ASSERT_EQ(graphresult(), grOk);
        const std::string bytes = printed();
        EXPECT_NE(bytes.find(c.twoColours ? "/BitsPerComponent 1" : "/BitsPerComponent 8"),
                  std::string::npos);
        const Raster rendered = renderAt(bytes, c.dotsPerInch, c.twoColours ? "pbmraw" : "ppmraw");
        ASSERT_EQ(rendered.width, pageWidth);
        ASSERT_EQ(rendered.height, pageHeight);
        const auto palette = printers::postScriptPalette();
        Raster expected(rendered.width, rendered.height);
        if (!c.twoColours)
            for (uint32_t& dot : expected.dots) dot = palette[0];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int colour = rows.colourAt(x, y) % (c.twoColours ? 2 : 256);
                // Two colours: 1 is ink, as colour 15 prints (PBM's 1 black).
                expected.set(left + x, top + y,
                             c.twoColours ? static_cast<uint32_t>(colour != 0)
                                          : palette[static_cast<std::size_t>(colour)]);
            }
        EXPECT_EQ(firstDifference(expected, rendered), "");
    }
}

TEST_F(StreamedPage, ThePageTellsItsResolutionPaperAndPrintablePart) {
    struct Case {
        Mode mode;
        bool landscape;
        int requested;
        int x, y; // dots per inch along the picture's axes
    };
    const Case cases[] = {
        {{"EP9PIN", 0}, false, 0, 60, 72},      {{"EP9PIN", 0}, true, 0, 72, 60},
        {{"EP24PIN", 2}, false, 0, 360, 180},   {{"PSBGI", 0}, false, 0, 720, 720},
        {{"PSBGI", 0}, true, 1200, 1200, 1200}, {{"HPLJ2", 3}, false, 2400, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode.driver) + " " + std::to_string(c.x) + "x" +
                     std::to_string(c.y));
        if (c.requested) requestPrinterPage({c.requested, false});
        ASSERT_EQ(openPrinter(c.mode.driver, c.mode.mode | printerModeFlag |
                                                 (c.landscape ? landscapeModeFlag : 0)),
                  grOk);
        PrinterPageFacts facts;
        ASSERT_TRUE(getprinterpage(&facts));
        EXPECT_EQ(facts.dotsPerInchX, c.x);
        EXPECT_EQ(facts.dotsPerInchY, c.y);
        EXPECT_STREQ(facts.paperName, testPaper);
        // A quarter inch in from every edge.
        EXPECT_EQ(facts.printableLeft, (c.x + 3) / 4);
        EXPECT_EQ(facts.printableTop, (c.y + 3) / 4);
        EXPECT_EQ(facts.printableRight, getmaxx() - (c.x + 3) / 4);
        EXPECT_EQ(facts.printableBottom, getmaxy() - (c.y + 3) / 4);
        closegraph();
    }
    // A resolution PostScript does not print is refused; a request holds
    // for one page only.
    requestPrinterPage({2401, false});
    EXPECT_EQ(openPrinter("PSBGI", 0 | printerModeFlag), grInvalidMode);
    EXPECT_EQ(openPrinter("PSBGI", 0 | printerModeFlag), grOk);
    EXPECT_EQ(getmaxy() + 1, 720);
    PrinterPageFacts none;
    closegraph();
    EXPECT_FALSE(getprinterpage(&none));
}

// Rows of noise in true colour.
struct RgbNoiseRows final : PictureRows {
    int width;
    int made = 0;
    explicit RgbNoiseRows(int w) : width(w) {}
    static uint32_t colourAt(int x, int row) {
        return ((static_cast<unsigned>(x) * 2654435761u) ^
                (static_cast<unsigned>(row) * 40503u + 17u) * 2246822519u) >>
               8;
    }
    bool makeRow(int, int16_t*) override { return false; }
    bool trueColour() const override { return true; }
    bool makeRowRgb(int row, uint32_t* out) override {
        ++made;
        for (int x = 0; x < width; ++x) out[x] = colourAt(x, row);
        return true;
    }
};

// A PostScript page asked for in true colour: rows made on demand give the
// page of the same rows drawn at once, a page not turned keeps only a band
// of them, and Ghostscript shows every dot in its colour beside a dot of
// the palette (colour 1, drawn by index).
TEST_F(StreamedPage, TrueColourRowsGiveAnRgbImageOfTheirColours) {
    constexpr int dotsPerInch = 300;
    for (const bool landscape : {false, true}) {
        std::string pages[2];
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(std::string(landscape ? "landscape" : "portrait") +
                         (streamed ? ", streamed" : ", drawn at once"));
            PrinterPageRequest request;
            request.dotsPerInch = dotsPerInch;
            request.trueColour = true;
            requestPrinterPage(request);
            ASSERT_EQ(openPrinter("PSBGI", printerModeFlag | (landscape ? landscapeModeFlag : 0)),
                      grOk);
            ASSERT_TRUE(takestruecolour());
            const int width = 170, height = 120, left = 31, top = 22;
            RgbNoiseRows rows(width);
            putpixel(left - 5, top - 5, 1);
            if (streamed) {
                drawrows(left, top, width, height, rows);
                EXPECT_EQ(rows.made, landscape ? height : 0);
            } else {
                std::vector<uint32_t> row(static_cast<std::size_t>(width));
                for (int y = 0; y < height; ++y) {
                    rows.makeRowRgb(y, row.data());
                    putpixelRowRgb(left, top + y, row.data(), width);
                }
            }
            const printers::PrinterPage& drawn = driver("PSBGI").drawnPage();
            if (streamed && !landscape) {
                EXPECT_LE(drawn.streamedBytes(), static_cast<std::size_t>(width) * 4 *
                                                     printers::PrinterPage::streamedRows);
            }
            const int pictureWidth = getmaxx() + 1, pictureHeight = getmaxy() + 1;
            closegraph();
            ASSERT_EQ(graphresult(), grOk);
            EXPECT_EQ(rows.made, height);
            pages[streamed] = printed();
            ASSERT_NE(pages[streamed].find("/DeviceRGB setcolorspace"), std::string::npos);
            const Raster rendered = renderAt(pages[streamed], dotsPerInch, "ppmraw");
            ASSERT_EQ(rendered.width, landscape ? pictureHeight : pictureWidth);
            // A picture dot (x, y) on the paper: turned, column height - 1 - y of row x.
            const auto shown = [&](int x, int y) {
                return landscape ? rendered.at(pictureHeight - 1 - y, x) : rendered.at(x, y);
            };
            EXPECT_EQ(shown(left - 5, top - 5), printers::postScriptPalette()[1]);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (shown(left + x, top + y) != (RgbNoiseRows::colourAt(x, y) & 0xFFFFFF))
                        ++wrong;
            EXPECT_EQ(wrong, 0);
        }
        EXPECT_TRUE(pages[0] == pages[1]) << "the pages differ";
    }
}

} // namespace
} // namespace printertest
