// The printer drivers as the graphics library sees them: the paper and the
// page size each mode gives, the colours, the mode words they refuse, and
// pages with nothing on them. Plus the structure of the PostScript page.
#include <gtest/gtest.h>

#include <fstream>

#include "decoders.h"
#include "platform/printers/paper.h"
#include "printer_fixture.h"

namespace printertest {
namespace {

using printers::PaperSize;

struct NamedPaperCase {
    const char* name;
    std::optional<PaperSize> size;
};

TEST(PaperNames, KnownCustomAndRefused) {
    const NamedPaperCase cases[] = {
        {"letter", PaperSize{215900, 279400}},
        {"A4", PaperSize{210000, 297000}},
        {" a5\n", PaperSize{148000, 210000}},
        {"Legal", PaperSize{215900, 355600}},
        {"2x1.5in", PaperSize{50800, 38100}},
        {"100X50mm", PaperSize{100000, 50000}},
        {"", std::nullopt},
        {"quarto-ish", std::nullopt},
        {"2x1.5", std::nullopt},
        {"x1in", std::nullopt},
        {"0x5in", std::nullopt},
        {"-2x5in", std::nullopt},
        {"100x5000mm", std::nullopt}, // larger than any sheet
    };
    for (const NamedPaperCase& paper : cases) {
        const auto size = printers::paperSizeNamed(paper.name);
        ASSERT_EQ(size.has_value(), paper.size.has_value()) << paper.name;
        if (!size) continue;
        EXPECT_EQ(size->width_um, paper.size->width_um) << paper.name;
        EXPECT_EQ(size->height_um, paper.size->height_um) << paper.name;
    }
}

class PaperInForce : public PrinterTest {
  protected:
    void writeConfiguration(const std::string& text) {
        std::ofstream(directory + "/papersize") << text;
        paperConfiguration.set(directory + "/papersize");
    }
};

TEST_F(PaperInForce, PapersizeFirstThenTheConfigurationFileThenLetter) {
    writeConfiguration("# the system's paper\n\na4\n");
    paperSize.set("legal");
    EXPECT_EQ(printers::currentPaperSize().height_um, 355600);
    paperSize.set("no-such-paper");
    EXPECT_EQ(printers::currentPaperSize().height_um, 297000) << "from the file";
    paperSize.clear();
    EXPECT_EQ(printers::currentPaperSize().height_um, 297000);
    writeConfiguration("nonsense\n");
    EXPECT_EQ(printers::currentPaperSize().height_um, 279400) << "letter";
    paperConfiguration.set(directory + "/missing");
    EXPECT_EQ(printers::currentPaperSize().height_um, 279400);
}

struct PageSizeCase {
    const char* paper;
    const char* driver;
    int mode;
    int width, height, colours;
};

TEST_F(PaperInForce, PageSizeAndColoursOfEachMode) {
    const PageSizeCase cases[] = {
        {"letter", "PSBGI", 0, 6120, 7920, 256}, {"a4", "PSBGI", 0, 5952, 8418, 256},
        {"letter", "HPLJ2", 3, 2550, 3300, 2},   {"a4", "HPLJ2", 0, 620, 876, 2},
        {"letter", "EP9PIN", 2, 2040, 2376, 2},  {"letter", "EP9PIN", 1, 1020, 1584, 2},
        {"letter", "EP24PIN", 2, 3060, 1980, 2}, {"letter", "EP24PIN", 1, 3060, 3960, 2},
        {"letter", "HPPJ", 2, 1530, 1980, 8},    {"a4", "HPPJ", 0, 744, 1052, 8},
    };
    for (const PageSizeCase& page : cases) {
        paperSize.set(page.paper);
        for (const bool landscape : {false, true}) {
            const int modeWord = page.mode | (landscape ? landscapeModeFlag : 0);
            ASSERT_EQ(openPrinter(page.driver, modeWord), grOk) << page.driver << page.mode;
            EXPECT_EQ(getmaxx() + 1, landscape ? page.height : page.width)
                << page.driver << " " << page.mode << " " << page.paper << " " << landscape;
            EXPECT_EQ(getmaxy() + 1, landscape ? page.width : page.height)
                << page.driver << " " << page.mode << " " << page.paper << " " << landscape;
            EXPECT_EQ(getmaxcolor() + 1, page.colours) << page.driver;
            closegraph();
        }
    }
}

TEST_F(PaperInForce, LetterPageHoldsAPictureInLittleMemory) {
    paperSize.set("letter");
    ASSERT_EQ(openPrinter("PSBGI", printerModeFlag), grOk);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) putpixel(2000 + x, 3000 + y, (x ^ y) & 0xFF);
    EXPECT_LE(driver("PSBGI").drawnPage().tileBytes(), 5u << 20);
    closegraph();
}

struct LaserJetPaperCase {
    const char* paper;
    int pageSizeCode;    // ESC &l#A, from HP's PCL 5 reference
    int leftOffset_1200; // the logical page's left edge in portrait
};

// Every paper the LaserJet lays a page out for is named in the job, and a
// block drawn at (150, 200) at 75 dpi lands there on the physical sheet
// (the raster counted from the logical page, 1/4" in on inch-sized papers,
// 284/1200" on metric ones, its top margin set to 0), in both orientations
// of the picture. At 75 dpi a dot is 4/300": the raster starts a part of a
// dot into the logical page, so that its dots fall on the sheet's grid.
TEST_F(PaperInForce, LaserJetJobNamesItsPaperAndPlacesTheRasterOnTheSheet) {
    const LaserJetPaperCase cases[] = {
        {"letter", 2, 300},  {"legal", 3, 300},   {"executive", 1, 300}, {"ledger", 6, 300},
        {"tabloid", 6, 300}, {"a4", 26, 284},     {"a3", 27, 284},       {"a5", 25, 284},
        {"b5", 100, 284},    {"6x4in", 101, 284},
    };
    for (const LaserJetPaperCase& paper : cases) {
        paperSize.set(paper.paper);
        for (const bool landscape : {false, true}) {
            ASSERT_EQ(
                openPrinter("HPLJ2", 0 | printerModeFlag | (landscape ? landscapeModeFlag : 0)),
                grOk);
            const int sheetWidth = landscape ? getmaxy() + 1 : getmaxx() + 1;
            const int sheetHeight = landscape ? getmaxx() + 1 : getmaxy() + 1;
            // Drawn so that on the sheet it covers columns 150..154, rows 200..202.
            for (int row = 200; row < 203; ++row)
                for (int column = 150; column < 155; ++column)
                    if (landscape)
                        putpixel(row, sheetWidth - 1 - column, 1);
                    else
                        putpixel(column, row, 1);
            closegraph();
            const PclResult decoded = decodePcl(printed());
            ASSERT_EQ(decoded.error, "") << paper.paper;
            EXPECT_EQ(decoded.pageSize, paper.pageSizeCode) << paper.paper;
            const Raster sheet = pclSheet(decoded, sheetWidth, sheetHeight, paper.leftOffset_1200);
            ASSERT_EQ(sheet.width, sheetWidth) << paper.paper << " off the dot grid";
            Raster expected(sheetWidth, sheetHeight);
            for (int row = 200; row < 203; ++row)
                for (int column = 150; column < 155; ++column) expected.set(column, row, 1);
            EXPECT_EQ(firstDifference(expected, sheet), "") << paper.paper << " " << landscape;
        }
    }
}

struct RefusedMode {
    const char* driver;
    int modeWord;
};

TEST_F(PaperInForce, ModesThePrinterDoesNotHaveAreRefused) {
    const RefusedMode refused[] = {
        {"EP9PIN", 3}, {"EP24PIN", 3},  {"HPLJ2", 4},    {"HPPJ", 1},    {"HPPJ", 3 | 0x40},
        {"PSBGI", 1},  {"PSBGI", 0x20}, {"HPLJ2", 0x80}, {"EP9PIN", -1},
    };
    for (const RefusedMode& mode : refused) {
        int number = driverNumber(mode.driver), word = mode.modeWord;
        initgraph(&number, &word, "");
        EXPECT_EQ(graphresult(), grInvalidMode) << mode.driver << " " << mode.modeWord;
    }
    EXPECT_FALSE(printedExists());
}

TEST_F(PaperInForce, ColoursBeyondTheDeviceWrapAround) {
    ASSERT_EQ(openPrinter("HPPJ", 0), grOk);
    putpixel(1, 1, 9);  // 9 mod 8
    putpixel(2, 1, 16); // paper
    EXPECT_EQ(driver("HPPJ").drawnPage().at(1, 1), 1);
    EXPECT_EQ(driver("HPPJ").drawnPage().at(2, 1), 0);
    closegraph();
}

// A page with nothing drawn is still a proper job: each decoder finds
// nothing on it.
TEST_F(PaperInForce, BlankPagesPrintAsBlankPages) {
    for (const char* name : {"EP9PIN", "EP24PIN", "HPLJ2", "HPPJ", "PSBGI"}) {
        ASSERT_EQ(openPrinter(name, printerModeFlag), grOk);
        closegraph();
        ASSERT_EQ(driver(name).lastOutcome(), printers::JobOutcome::printed) << name;
        const std::string bytes = printed();
        const std::string driverName = name;
        if (driverName == "EP9PIN") {
            const EscPResult decoded = decodeEscP(bytes, 72);
            EXPECT_EQ(decoded.error, "");
            EXPECT_EQ(decoded.passes, 0);
            EXPECT_TRUE(decoded.formFeed);
        } else if (driverName == "EP24PIN") {
            const EscP2Scan scan = scanEscP2(bytes);
            EXPECT_EQ(scan.error, "");
            EXPECT_TRUE(scan.bands.empty());
        } else if (driverName == "HPLJ2") {
            const PclResult decoded = decodePcl(bytes);
            EXPECT_EQ(decoded.error, "");
            EXPECT_EQ(decoded.dots.height, 0);
        } else if (driverName == "HPPJ") {
            EXPECT_EQ(bytes.find("\x1b*b"), std::string::npos) << "no raster rows";
        } else {
            bool ok = false;
            const Raster page = readPnm(runFilter(
                "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -sOutputFile=- - | pamtopnm",
                bytes, ok));
            ASSERT_TRUE(ok);
            EXPECT_EQ(page.width, 108);
            EXPECT_EQ(page.height, 72);
            EXPECT_TRUE(std::all_of(page.dots.begin(), page.dots.end(),
                                    [](uint32_t grey) { return grey == 255; }));
        }
    }
}

TEST_F(PaperInForce, PostScriptPageFollowsTheConventions) {
    ASSERT_EQ(openPrinter("PSBGI", printerModeFlag), grOk);
    // A block of ink from dot (100, 50) to (299, 149) on the 1080 x 720 sheet.
    setfillstyle(SOLID_FILL, 4);
    bar(100, 50, 299, 149);
    closegraph();
    const std::string page = printed();
    EXPECT_EQ(page.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(page.find("\n%%Pages: 1\n"), std::string::npos);
    EXPECT_NE(page.find("\n%%LanguageLevel: 2\n"), std::string::npos);
    EXPECT_NE(page.find("\n%%Page: 1 1\n"), std::string::npos);
    EXPECT_NE(page.find("\n%%EndComments\n"), std::string::npos);
    EXPECT_NE(page.find("\n%%Trailer\n"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 7), "\n%%EOF\n");
    // In points from the bottom left: x 10 to 30, y (720 - 150) / 10 to (720 - 50) / 10.
    EXPECT_NE(page.find("\n%%BoundingBox: 10 57 30 67\n"), std::string::npos);
    EXPECT_NE(page.find("<< /PageSize [108 72] >> setpagedevice"), std::string::npos);
    EXPECT_EQ(page.find("Interpolate"), std::string::npos);
    // One image operator: "image" as a word of its own.
    int images = 0;
    for (std::size_t at = page.find("image"); at != std::string::npos;
         at = page.find("image", at + 1)) {
        const auto wordCharacter = [](char c) {
            return std::isalnum(static_cast<unsigned char>(c));
        };
        const bool before = at > 0 && (wordCharacter(page[at - 1]) || page[at - 1] == '/');
        const bool after = at + 5 < page.size() && wordCharacter(page[at + 5]);
        images += !before && !after;
    }
    EXPECT_EQ(images, 1);
    EXPECT_NE(page.find("/ASCII85Decode filter /RunLengthDecode filter"), std::string::npos);
    // Clean 7-bit text with short lines.
    std::size_t line = 0;
    for (char c : page) {
        EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << static_cast<int>(c);
        line = c == '\n' ? 0 : line + 1;
        ASSERT_LE(line, 255u);
    }
}

} // namespace
} // namespace printertest
