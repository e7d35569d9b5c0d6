// Every resolution of every printer, portrait and landscape: a known
// picture is drawn through the graphics library, printed to LPT1.PRN and
// read back by a decoder that is not ours wherever one exists (Ghostscript
// for PostScript, pjtoppm for the PaintJet, escp2topbm for ESC/P2) and by
// the proven test decoders otherwise. The page that comes back must be the
// page that was drawn, dot for dot, in its place on the paper.
#include <gtest/gtest.h>

#include "decoders.h"
#include "platform/printer_pages.h"
#include "printer_fixture.h"

namespace printertest {
namespace {

struct PageCase {
    const char* driver;
    int mode;
    int dotsPerInchAcross;
    int dotsPerInchDown;
};

// The printer rows of the device table.
constexpr PageCase pageCases[] = {
    {"EP9PIN", 0, 60, 72},    {"EP9PIN", 1, 120, 144},  {"EP9PIN", 2, 240, 216},
    {"EP24PIN", 0, 180, 180}, {"EP24PIN", 2, 360, 180}, {"EP24PIN", 1, 360, 360},
    {"HPLJ2", 0, 75, 75},     {"HPLJ2", 1, 100, 100},   {"HPLJ2", 2, 150, 150},
    {"HPLJ2", 3, 300, 300},   {"HPPJ", 0, 90, 90},      {"HPPJ", 2, 180, 180},
    {"PSBGI", 0, 720, 720},
};

Raster inkOf(const Raster& colours) {
    Raster bits = colours;
    for (uint32_t& dot : bits.dots) dot = dot != 0;
    return bits;
}

// ---- What each printer's page decodes to, in paper dots ----------------

Raster decodeEpson9Page(const std::string& bytes, const PageCase& page) {
    const EscPResult decoded = decodeEscP(bytes, page.dotsPerInchDown, page.dotsPerInchAcross);
    EXPECT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.formFeed);
    // 240 dpi goes in sweeps of 120 dpi (ESC * 1), the odd ones moved by an
    // empty column of ESC * 3: no sweep prints two dots side by side.
    const std::set<int> densities = page.dotsPerInchAcross == 60    ? std::set<int>{0}
                                    : page.dotsPerInchAcross == 120 ? std::set<int>{1}
                                                                    : std::set<int>{1, 3};
    EXPECT_EQ(decoded.densities, densities);
    EXPECT_FALSE(decoded.adjacentDots);
    return decoded.dots;
}

Raster decodeEscP2Page(const std::string& bytes, const PageCase& page, int paperRows) {
    const EscP2Scan scan = scanEscP2(bytes);
    EXPECT_EQ(scan.error, "");
    EXPECT_TRUE(scan.graphicsMode);
    EXPECT_EQ(scan.unit, 3600 / page.dotsPerInchDown);
    EXPECT_EQ(scan.pageLength, paperRows);
    bool ok = false;
    const Raster bands = readPnm(runFilter("escp2topbm", bytes, ok));
    EXPECT_TRUE(ok) << "escp2topbm failed";
    // A printer takes bands of 24, 8 or 1 rows only; the decoder warns of
    // any other height ("Abnormal data block height value").
    const std::string warnings = runFilter("escp2topbm 2>&1 >/dev/null", bytes, ok);
    EXPECT_EQ(warnings, "");
    // escp2topbm gives the bands one after the other; the scan says where
    // each one lies.
    Raster paper(bands.width, paperRows);
    int bandRow = 0;
    for (const EscP2Band& band : scan.bands) {
        EXPECT_EQ(band.unitsDown, 3600 / page.dotsPerInchDown);
        EXPECT_EQ(band.unitsAcross, 3600 / page.dotsPerInchAcross);
        EXPECT_EQ(band.compression, 1);
        EXPECT_TRUE(band.rows == 24 || band.rows == 8 || band.rows == 1) << band.rows;
        for (int r = 0; r < band.rows; ++r, ++bandRow)
            for (int x = 0; x < bands.width; ++x)
                if (band.row + r < paperRows) paper.set(x, band.row + r, bands.at(x, bandRow));
    }
    EXPECT_EQ(bandRow, bands.height);
    return paper;
}

// Where a LaserJet's logical page begins in portrait, in 1/1200" from the
// sheet's left edge, after HP's PCL 5 tables: 1/4" on the inch-sized papers
// (executive, letter, legal, ledger), 284/1200" on metric and custom paper.
int logicalPageOffset_1200(int pageSizeCode) {
    const bool inchPaper =
        pageSizeCode == 1 || pageSizeCode == 2 || pageSizeCode == 3 || pageSizeCode == 6;
    return inchPaper ? 300 : 284;
}

// The drawn page as a LaserJet can print it: only the dots that lie wholly
// on the logical page.
Raster onLogicalPage(const Raster& ink, int dotsPerInch, int offset_1200) {
    const int unitsPerDot = 1200 / dotsPerInch;
    Raster printable = ink;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) {
            const int left = x * unitsPerDot;
            if (left < offset_1200 || left + unitsPerDot > ink.width * unitsPerDot - offset_1200)
                printable.set(x, y, 0);
        }
    return printable;
}

// The sheet a LaserJet prints, compared with what it can print of the page.
void expectLaserJetSheet(const std::string& bytes, const PageCase& page, const Raster& ink) {
    const PclResult decoded = decodePcl(bytes);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.resolution, page.dotsPerInchAcross);
    EXPECT_EQ(decoded.orientation, 0);
    EXPECT_EQ(decoded.pageSize, 101); // the test sheet is a custom size
    for (int compression : decoded.compressions)
        EXPECT_TRUE(compression == 2 || compression == 3) << compression;
    const int offset = logicalPageOffset_1200(decoded.pageSize);
    const Raster sheet = pclSheet(decoded, ink.width, ink.height, offset);
    ASSERT_EQ(sheet.width, ink.width) << "the raster is off the printer's dot grid";
    EXPECT_EQ(firstDifference(onLogicalPage(ink, page.dotsPerInchAcross, offset), sheet), "");
}

Raster paintJetRgb(const std::string& bytes) {
    PaintJetPage page = printertest::readPaintJetPage(bytes);
    EXPECT_EQ(page.error, "");
    return std::move(page.rgb);
}

Raster decodePaintJetPage(const std::string& bytes) {
    const Raster rgb = paintJetRgb(bytes);
    // The printer's palette index from its planes (red 1, green 2, blue 4);
    // our colour is 7 minus it.
    Raster colours(rgb.width, rgb.height);
    for (int y = 0; y < rgb.height; ++y)
        for (int x = 0; x < rgb.width; ++x) {
            const uint32_t dot = rgb.at(x, y);
            const int index =
                (dot >> 16 & 0xFF ? 1 : 0) | (dot >> 8 & 0xFF ? 2 : 0) | (dot & 0xFF ? 4 : 0);
            colours.set(x, y, static_cast<uint32_t>(7 - index));
        }
    return colours;
}

Raster renderPostScript(const std::string& bytes) {
    bool ok = false;
    const Raster rgb = readPnm(runFilter("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r720 "
                                         "-dGraphicsAlphaBits=1 -dTextAlphaBits=1 -dNOINTERPOLATE "
                                         "-sOutputFile=- - | pamtopnm",
                                         bytes, ok));
    EXPECT_TRUE(ok) << "gs failed";
    return rgb;
}

class PageOutput : public PrinterTest,
                   public ::testing::WithParamInterface<std::tuple<PageCase, bool, bool>> {};

TEST_P(PageOutput, DecodesToTheDrawnPage) {
    const auto [page, landscape, island] = GetParam();
    const int modeWord = page.mode | printerModeFlag | (landscape ? landscapeModeFlag : 0);
    ASSERT_EQ(openPrinter(page.driver, modeWord), grOk);

    // The page is the test sheet at the mode's resolution, turned in landscape.
    const int across = page.dotsPerInchAcross * 3 / 2, down = page.dotsPerInchDown;
    EXPECT_EQ(getmaxx() + 1, landscape ? down : across);
    EXPECT_EQ(getmaxy() + 1, landscape ? across : down);

    const Raster paper = onPaper(drawTestPicture(island), landscape);
    closegraph();
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_EQ(driver(page.driver).lastOutcome(), printers::JobOutcome::printed);
    const std::string bytes = printed();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(driver(page.driver).lastBytesSent(), bytes.size());

    const std::string name = page.driver;
    if (name == "EP9PIN") {
        EXPECT_EQ(firstDifference(inkOf(paper), decodeEpson9Page(bytes, page)), "");
    } else if (name == "EP24PIN") {
        EXPECT_EQ(firstDifference(inkOf(paper), decodeEscP2Page(bytes, page, paper.height)), "");
    } else if (name == "HPLJ2") {
        expectLaserJetSheet(bytes, page, inkOf(paper));
    } else if (name == "HPPJ") {
        EXPECT_EQ(firstDifference(paper, decodePaintJetPage(bytes)), "");
    } else {
        const auto palette = printers::postScriptPalette();
        Raster expected = paper;
        for (uint32_t& dot : expected.dots) dot = palette[dot];
        const Raster rendered = renderPostScript(bytes);
        EXPECT_EQ(rendered.width, paper.width);
        EXPECT_EQ(rendered.height, paper.height);
        EXPECT_EQ(firstDifference(expected, rendered), "");
    }
}

class PaintJetTest : public PrinterTest {
  protected:
    // A 90-dpi PaintJet page whose dot (x, y) is colour(x, y, noise), noise
    // a pseudo-random colour 0-7 drawn anew for every dot from `seed`,
    // printed; the page as it was drawn.
    template <typename Colour> static Raster printPage(uint32_t seed, Colour colour) {
        EXPECT_EQ(openPrinter("HPPJ", 0 | printerModeFlag), grOk);
        const int width = getmaxx() + 1, height = getmaxy() + 1;
        Raster paper(width, height);
        std::vector<int16_t> row(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int dot = colour(x, y, static_cast<int>(seed >> 16 & 7));
                row[static_cast<std::size_t>(x)] = static_cast<int16_t>(dot);
                paper.set(x, y, static_cast<uint32_t>(dot));
            }
            putpixelRow(0, y, row.data(), width);
        }
        closegraph();
        EXPECT_EQ(graphresult(), grOk);
        return paper;
    }
};

// Each PaintJet row goes in whichever compression mode is shorter for it:
// plain plane bytes for a row of random dots, run-length pairs for a row
// that is paper but for a few dots. Pages all of the one or the other, and
// pages whose rows take turns in stretches of one and two rows; pjtoppm
// reads each stretch.
TEST_F(PaintJetTest, PaintJetSendsEachRowInItsShorterMode) {
    struct Case {
        const char* name;
        bool (*randomRow)(int y);
    };
    const Case cases[] = {
        {"random dots", [](int) { return true; }},
        {"mostly paper", [](int) { return false; }},
        {"taking turns", [](int y) { return y % 7 == 0 || y % 7 == 3 || y % 7 == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Raster paper = printPage(99, [&](int x, int y, int noise) {
            const int width = getmaxx() + 1;
            const bool inked = c.randomRow(y) || (x > width / 3 && x < width / 3 + 9 && y > 20);
            return inked ? noise : 0;
        });
        const std::string bytes = printed();
        const PaintJetScan scan = scanPaintJet(bytes);
        ASSERT_EQ(scan.error, "");
        ASSERT_EQ(static_cast<int>(scan.planeBytes.size()), paper.height);
        std::vector<int> modes, shorter;
        for (std::size_t i = 0; i < scan.stretches.size(); ++i) {
            const int end =
                i + 1 < scan.stretches.size() ? scan.stretches[i + 1].firstRow : paper.height;
            modes.resize(static_cast<std::size_t>(end), scan.stretches[i].mode);
        }
        for (int y = 0; y < paper.height; ++y) shorter.push_back(c.randomRow(y) ? 0 : 1);
        EXPECT_EQ(modes, shorter);
        EXPECT_EQ(firstDifference(paper, decodePaintJetPage(bytes)), "");
    }
}

// A page whose picture rows are made while it is sent keeps only its last
// rows: the PaintJet page reads each row once, in order. A picture taller
// than the rows kept, its rows taking turns between random dots and paper,
// comes back whole.
TEST_F(PaintJetTest, PaintJetPageOfRowsMadeWhileItIsSentIsThePicture) {
    paperSize.set("2x5in");
    ASSERT_EQ(openPrinter("HPPJ", 0 | printerModeFlag), grOk);
    const int width = getmaxx() + 1, height = printers::PrinterPage::streamedRows + 100;
    ASSERT_LE(height, getmaxy() + 1);
    struct Rows final : PictureRows {
        Raster picture;
        bool makeRow(int row, int16_t* colours) override {
            for (int x = 0; x < picture.width; ++x)
                colours[x] = static_cast<int16_t>(picture.at(x, row));
            return true;
        }
    } rows;
    rows.picture = Raster(width, height);
    uint32_t seed = 5;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            if (y % 40 < 20 || x == y % width) rows.picture.set(x, y, seed >> 16 & 7);
        }
    drawrows(0, 0, width, height, rows);
    closegraph();
    ASSERT_EQ(graphresult(), grOk);
    const std::string bytes = printed();
    EXPECT_GT(scanPaintJet(bytes).stretches.size(), 10u);
    EXPECT_EQ(firstDifference(rows.picture, decodePaintJetPage(bytes)), "");
}

// A plain PaintJet row leaves off each plane's tail of clear bits, which
// the printer fills back in, and nothing else: pages of noise whose rows
// end in cyan (red's bits clear), or in black (every bit clear) after
// cyan. pjtoppm reads back every dot.
TEST_F(PaintJetTest, PaintJetPlainRowsLeaveOffTheirTailOfClearBits) {
    struct Case {
        const char* name;
        int lastColour, colourBefore;   // of the last 12 dots and the 8 before
        std::size_t fewest[3], most[3]; // bytes sent of each plane's row
    };
    // 135 dots a row (1.5 inch at 90 dpi): 17 bytes, the last holding 7 dots
    // and a bit past the raster width. The 20 dots end in bytes 14 to 16;
    // byte 14 still holds three dots of noise.
    const Case cases[] = {
        {"cyan", 1, 1, {0, 17, 17}, {15, 17, 17}},
        {"black after cyan", 7, 1, {0, 16, 16}, {15, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Raster paper = printPage(7, [&](int x, int, int noise) {
            const int width = getmaxx() + 1;
            return x >= width - 12 ? c.lastColour : x >= width - 20 ? c.colourBefore : noise;
        });
        ASSERT_EQ(paper.width, 135);
        const int height = paper.height;
        const std::string bytes = printed();
        EXPECT_EQ(firstDifference(paper, decodePaintJetPage(bytes)), "");

        // Every row plain.
        const PaintJetScan scan = scanPaintJet(bytes);
        ASSERT_EQ(scan.stretches.size(), 1u);
        EXPECT_EQ(scan.stretches[0].mode, 0);
        ASSERT_EQ(static_cast<int>(scan.planeBytes.size()), height);
        for (std::size_t row = 0; row < scan.planeBytes.size(); ++row)
            for (std::size_t plane = 0; plane < 3; ++plane) {
                SCOPED_TRACE(testing::Message() << "row " << row << ", plane " << plane);
                EXPECT_GE(scan.planeBytes[row][plane], c.fewest[plane]);
                EXPECT_LE(scan.planeBytes[row][plane], c.most[plane]);
            }
    }
}

// What getrgbcolour says a colour looks like on paper is what the page's
// readers show: the PaintJet's inks, and PostScript's palette as
// setrgbpalette leaves it (what a textured plot reduces its tile to).
TEST_F(PrinterTest, ColoursPrintAsGetrgbcolourSays) {
    for (const char* name : {"HPPJ", "PSBGI"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(openPrinter(name, 0 | printerModeFlag), grOk);
        const bool palette = hasrgbpalette();
        EXPECT_EQ(palette, std::string(name) == "PSBGI");
        // Colours 2 and up made up; 0 stays the paper.
        for (int colour = 2; colour < 256; ++colour)
            setrgbpalette(colour, colour * 7 % 256, 255 - colour, colour * 13 % 256);
        const int width = getmaxx() + 1, height = 40;
        Raster expected(width, getmaxy() + 1);
        std::fill(expected.dots.begin(), expected.dots.end(), 0xFFFFFFu);
        std::vector<int16_t> row(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                row[static_cast<std::size_t>(x)] = static_cast<int16_t>((x / 3 + y * 5) % 256);
                expected.set(x, y + 10, getrgbcolour(row[static_cast<std::size_t>(x)]));
            }
            putpixelRow(0, y + 10, row.data(), width);
        }
        closegraph();
        ASSERT_EQ(graphresult(), grOk);
        const std::string bytes = printed();
        Raster shown;
        if (palette) {
            shown = renderPostScript(bytes);
        } else {
            shown = paintJetRgb(bytes);
            ASSERT_EQ(shown.width, expected.width);
            // pjtoppm gives the rows that were sent: the rest is paper.
            shown.height = expected.height;
            shown.dots.resize(expected.dots.size(), 0xFFFFFF);
        }
        EXPECT_EQ(firstDifference(expected, shown), "");
    }
}

// The picture's dots per inch, turned with a landscape page: the 9-pin's
// 60 across and 72 down the paper are 72 across and 60 down the picture.
TEST_F(PrinterTest, DotsPerInchAreThePicturesTurnedWithTheLandscapePage) {
    struct Case {
        int modeWord;
        int across, down;
    };
    for (const Case& c : {Case{0, 60, 72}, Case{landscapeModeFlag, 72, 60}, Case{2, 240, 216}}) {
        SCOPED_TRACE(c.modeWord);
        ASSERT_EQ(openPrinter("EP9PIN", c.modeWord), grOk);
        int across = -1, down = -1;
        getdotsperinch(&across, &down);
        EXPECT_EQ(across, c.across);
        EXPECT_EQ(down, c.down);
        closegraph();
    }
    int across = -1, down = -1;
    getdotsperinch(&across, &down);
    EXPECT_EQ(across, 0) << "no device open";
    EXPECT_EQ(down, 0);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<PageCase, bool, bool>>& info) {
    const auto [page, landscape, island] = info.param;
    return std::string(page.driver) + "_" + std::to_string(page.dotsPerInchAcross) + "x" +
           std::to_string(page.dotsPerInchDown) + (landscape ? "_landscape" : "_portrait") +
           (island ? "_island" : "_frame");
}

INSTANTIATE_TEST_SUITE_P(PrinterRows, PageOutput,
                         ::testing::Combine(::testing::ValuesIn(pageCases), ::testing::Bool(),
                                            ::testing::Bool()),
                         caseName);

} // namespace
} // namespace printertest
