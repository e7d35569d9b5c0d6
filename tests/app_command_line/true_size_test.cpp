// `mirl plot --size` as the real program: pages read back by decoders that
// are not the program's (Ghostscript, netpbm's escp2topbm and pjtoppm, the tests' own
// ESC/P and PCL decoders), the picture found on the page by its bars: its
// width and height in dots within one dot of the length times the dots per
// inch of each axis, the background repeating exactly one pattern, the bars
// one pattern apart; on square and non-square dot grids, portrait and
// landscape. And what does not fit, or is out of range in dots, is refused
// with no page left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app_command_line/program_run.h"
#include "platform/printers/decoders.h"
#include "support/png_fixture.h"
#include "support/scratch_directory.h"

namespace {

using namespace programrun;
using printertest::Raster;

constexpr int mapWidth = 200, mapLength = 120, mapTop = 255;
// The map's top third is at elevation 0: its rows repeat one pattern.
constexpr int flatRows = mapLength / 3;

// An elevation file: a raised block below a flat top band.
void writeMap(const std::string& name) {
    std::ofstream out(name, std::ios::binary);
    for (const int word : {mapWidth, mapLength, 1, mapTop}) {
        out.put(static_cast<char>(word & 0xFF));
        out.put(static_cast<char>(word >> 8));
    }
    for (int y = 0; y < mapLength; ++y)
        for (int x = 0; x < mapWidth; ++x) {
            const bool block = y > mapLength / 2 && x > mapWidth / 4 && x < mapWidth * 3 / 4;
            out.put(static_cast<char>(block ? 200 : y >= flatRows ? (x + y) % 90 : 0));
        }
}

enum class Decoder { ghostscript, escP, escP2, pcl, paintJet };

struct SizeCase {
    const char* device;
    const char* resolution; // nullptr: the first
    int dpi;                // --dpi, 0 for none
    bool landscape;
    int across, down; // the printer's dots per inch on the paper
    Decoder decoder;
    const char* algorithm = "classic";
};

const SizeCase sizeCases[] = {
    {"Generic Postscript", nullptr, 0, false, 720, 720, Decoder::ghostscript},
    {"Generic Postscript", nullptr, 300, true, 300, 300, Decoder::ghostscript},
    {"Generic Postscript", nullptr, 1200, false, 1200, 1200, Decoder::ghostscript},
    {"Epson 9 pin", "120x144 dpi", 0, false, 120, 144, Decoder::escP},
    {"Epson 9 pin", "60x72 dpi", 0, true, 60, 72, Decoder::escP},
    {"Epson 24 pin", "360x180 dpi", 0, false, 360, 180, Decoder::escP2},
    {"HP LaserJet/DeskJet", "150x150 dpi", 0, false, 150, 150, Decoder::pcl},
    {"HP PaintJet", "180x180 dpi", 0, true, 180, 180, Decoder::paintJet},
    // The symmetric synthesis at a size: the same geometry, its own links.
    {"Generic Postscript", nullptr, 0, false, 720, 720, Decoder::ghostscript, "symmetric"},
    {"Generic Postscript", nullptr, 300, true, 300, 300, Decoder::ghostscript, "symmetric"},
    {"Epson 9 pin", "120x144 dpi", 0, false, 120, 144, Decoder::escP, "symmetric"},
};

// The test paper: small, so that pages stay small at 1200 dpi.
constexpr const char* paper = "120x100mm";
constexpr double sizeMillimetres = 60;
constexpr double patternMillimetres = 63.5 / 2; // half the default eye separation

// The page's ink as the paper carries it, a bit a dot.
Raster decodePage(const std::string& bytes, const SizeCase& c) {
    bool ok = false;
    switch (c.decoder) {
    case Decoder::ghostscript: {
        const int dpi = c.dpi ? c.dpi : 720;
        const Raster page = printertest::readPnm(printertest::runFilter(
            // Its scratch files in /tmp, whatever TMPDIR an earlier test left.
            "TMPDIR=/tmp gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r" + std::to_string(dpi) +
                " -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -dNOINTERPOLATE -sOutputFile=- - | "
                "pamtopnm",
            bytes, ok));
        EXPECT_TRUE(ok) << "gs failed";
        return page;
    }
    case Decoder::escP: {
        const printertest::EscPResult decoded = printertest::decodeEscP(bytes, c.down);
        EXPECT_EQ(decoded.error, "");
        return decoded.dots;
    }
    case Decoder::escP2: {
        // escp2topbm stacks the bands without their places: the ink, one
        // block of rows with no blank row inside, keeps its shape.
        const Raster page = printertest::readPnm(printertest::runFilter("escp2topbm", bytes, ok));
        EXPECT_TRUE(ok) << "escp2topbm failed";
        return page;
    }
    case Decoder::paintJet: {
        // Ink is every dot that is not the paper's white.
        printertest::PaintJetPage page = printertest::readPaintJetPage(bytes);
        EXPECT_EQ(page.error, "");
        for (uint32_t& dot : page.rgb.dots) dot = dot != 0xFFFFFF;
        return page.rgb;
    }
    case Decoder::pcl: {
        const printertest::PclResult decoded = printertest::decodePcl(bytes);
        EXPECT_EQ(decoded.error, "");
        return decoded.dots;
    }
    }
    return {};
}

// The picture's face of the paper: a turned page turned back (its top edge
// lies along the paper's right edge).
Raster upright(const Raster& onPaper, bool landscape) {
    if (!landscape) return onPaper;
    Raster picture(onPaper.height, onPaper.width);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.set(x, y, onPaper.at(onPaper.width - 1 - y, x) != 0);
    return picture;
}

// Runs of ink along a row, [first, last] each.
std::vector<std::pair<int, int>> inkRuns(const Raster& picture, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.width; ++x) {
        if (!picture.at(x, y)) continue;
        const int first = x;
        while (x + 1 < picture.width && picture.at(x + 1, y)) ++x;
        runs.emplace_back(first, x);
    }
    return runs;
}

class TrueSize : public ::testing::Test {
  protected:
    void SetUp() override { writeMap("MAP.RAW"); }
    ScratchDirectory scratch{"mirl-true-size"};
    const std::string environment = std::string("PAPERSIZE=") + paper + " TMPDIR=.";
};

TEST_F(TrueSize, ThePictureIsItsLengthInEachAxissDotsWithItsPatternAndBarsOnePatternApart) {
    for (const SizeCase& c : sizeCases) {
        const std::string trace = std::string(c.device) + " " + (c.resolution ? c.resolution : "") +
                                  (c.dpi ? " --dpi " + std::to_string(c.dpi) : "") +
                                  (c.landscape ? " landscape" : "") + " " + c.algorithm;
        SCOPED_TRACE(trace);
        std::vector<std::string> arguments{"plot",   "MAP.RAW", "--device",    c.device,
                                           "--size", "6cm",     "--algorithm", c.algorithm,
                                           "-o",     "page.out"};
        if (c.resolution) arguments.insert(arguments.end(), {"--resolution", c.resolution});
        if (c.dpi) arguments.insert(arguments.end(), {"--dpi", std::to_string(c.dpi)});
        if (c.landscape) arguments.push_back("--landscape");
        const ProgramRun run = runMirl(arguments, environment);
        ASSERT_EQ(run.status, 0) << run.err;
        const Raster picture = upright(decodePage(readText("page.out"), c), c.landscape);
        ASSERT_GT(picture.width, 0);

        // The picture's axes: across the paper in portrait, down it in landscape.
        const int dpiX = c.landscape ? c.down : c.across;
        const int dpiY = c.landscape ? c.across : c.down;
        const double wantWidth = sizeMillimetres / 25.4 * dpiX;
        const double wantHeight = sizeMillimetres * mapLength / mapWidth / 25.4 * dpiY;
        const int pattern = static_cast<int>(std::lround(patternMillimetres / 25.4 * dpiX));

        // The bars: the first row of ink holds two runs, 2h + 1 dots each,
        // their centres one pattern apart.
        int top = 0;
        while (top < picture.height && inkRuns(picture, top).empty()) ++top;
        ASSERT_LT(top, picture.height);
        const auto bars = inkRuns(picture, top);
        ASSERT_EQ(bars.size(), 2u);
        const int barHalf = (bars[0].second - bars[0].first) / 2;
        EXPECT_EQ(bars[1].second - bars[1].first, 2 * barHalf);
        EXPECT_EQ((bars[1].first + bars[1].second) / 2 - (bars[0].first + bars[0].second) / 2,
                  pattern);

        // The picture starts on the bars' last row and runs to the last ink.
        const int first = top + 2 * barHalf;
        int last = picture.height - 1;
        while (last > first && inkRuns(picture, last).empty()) --last;
        int left = picture.width, right = -1;
        for (int y = first + 1; y <= last; ++y) {
            const auto runs = inkRuns(picture, y);
            if (runs.empty()) continue;
            left = std::min(left, runs.front().first);
            right = std::max(right, runs.back().second);
        }
        EXPECT_LE(std::abs(right - left + 1 - wantWidth), 1.0) << right - left + 1;
        // The bars stand half a pattern either side of the picture's centre.
        const int firstBarCentre = (bars[0].first + bars[0].second) / 2;
        EXPECT_EQ(firstBarCentre, left + (right - left + 1) / 2 - pattern / 2);
        EXPECT_LE(std::abs(last - first + 1 - wantHeight), 1.0) << last - first + 1;

        // The flat band's rows repeat the pattern, and nothing shorter or longer.
        const int flatRow = first + static_cast<int>(wantHeight) * flatRows / mapLength / 2;
        const auto repeats = [&](int period) {
            for (int x = left; x + period <= right; ++x)
                if (picture.at(x, flatRow) != picture.at(x + period, flatRow)) return false;
            return true;
        };
        EXPECT_TRUE(repeats(pattern));
        EXPECT_FALSE(repeats(pattern - 1));
        EXPECT_FALSE(repeats(pattern + 1));
        std::filesystem::remove("page.out");
    }
}

// Without --max-elevation a picture at a size takes a fifth of its pattern:
// the raised block (elevation 200 of 255) repeats at the pattern less
// 200 / 255 of that, found on the page.
TEST_F(TrueSize, TheDefaultElevationIsAFifthOfThePattern) {
    const SizeCase postScript = sizeCases[0];
    const ProgramRun run = runMirl({"plot", "MAP.RAW", "--device", postScript.device, "--size",
                                    "6cm", "-o", "page.ps"},
                                   environment);
    ASSERT_EQ(run.status, 0) << run.err;
    const Raster picture = decodePage(readText("page.ps"), postScript);
    const int pattern = static_cast<int>(std::lround(patternMillimetres / 25.4 * 720));
    const int width = static_cast<int>(std::lround(sizeMillimetres / 25.4 * 720));
    int top = 0;
    while (top < picture.height && inkRuns(picture, top).empty()) ++top;
    const auto bars = inkRuns(picture, top);
    ASSERT_EQ(bars.size(), 2u);
    // The bars' centre is the picture's; the block's rows are its lower half.
    const int left = (bars[0].first + bars[1].second) / 2 - width / 2;
    const int height = width * mapLength / mapWidth;
    const int row = top + (bars[0].second - bars[0].first) + height * 3 / 4;
    // The block's columns, moved right by half a pattern, clear of the
    // resampled map's blurred edges (a sample is 8.5 dots).
    const int from = left + width / 4 + pattern / 2 + 24;
    const int to = left + width * 3 / 4 + pattern / 2 - 24;
    const auto repeatsAt = [&](int distance) {
        for (int x = from; x <= to; ++x)
            if (picture.at(x, row) != picture.at(x - distance, row)) return false;
        return true;
    };
    const double shift = 200.0 / 255 * (pattern / 5);
    const bool found = repeatsAt(pattern - static_cast<int>(std::floor(shift))) ||
                       repeatsAt(pattern - static_cast<int>(std::ceil(shift)));
    EXPECT_TRUE(found) << "pattern " << pattern << ", shift " << shift;
    EXPECT_FALSE(repeatsAt(pattern)) << "the block is raised";
}

TEST_F(TrueSize, WithDpiAloneThePlotAsEverLiesOnThePrintersOwnDotsAndLengthsBecomeDots) {
    // The file's own 200 x 120 dots at 300 dpi, a pattern of 4 mm: 47 dots.
    const ProgramRun run = runMirl({"plot", "MAP.RAW", "--device", "Generic Postscript", "--dpi",
                                    "300", "--pattern-width", "4mm", "-o", "page.ps"},
                                   environment);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = readText("page.ps");
    EXPECT_NE(page.find("/BitsPerComponent 1"), std::string::npos);
    const SizeCase postScript{"Generic Postscript", nullptr, 300, false, 300, 300,
                              Decoder::ghostscript};
    const Raster picture = decodePage(page, postScript);
    int top = 0;
    while (top < picture.height && inkRuns(picture, top).empty()) ++top;
    int bottom = picture.height - 1;
    while (bottom > top && inkRuns(picture, bottom).empty()) --bottom;
    const auto lastRow = inkRuns(picture, bottom);
    ASSERT_FALSE(lastRow.empty());
    // The bars' band and the file's rows; the file's columns.
    const int barHalf = picture.width / 200;
    EXPECT_EQ(bottom - top + 1, 2 * barHalf + mapLength);
    int left = picture.width, right = -1;
    for (int y = top + 2 * barHalf + 1; y <= bottom; ++y) {
        const auto runs = inkRuns(picture, y);
        if (runs.empty()) continue;
        left = std::min(left, runs.front().first);
        right = std::max(right, runs.back().second);
    }
    EXPECT_EQ(right - left + 1, mapWidth);
    const int flatRow = top + 2 * barHalf + flatRows / 2;
    for (int x = left; x + 47 <= right; ++x)
        ASSERT_EQ(picture.at(x, flatRow), picture.at(x + 47, flatRow)) << x;
}

TEST_F(TrueSize, TwoColoursGoAsABitADotAndATexturesColoursAsTheyAre) {
    std::vector<unsigned> grey;
    for (int k = 0; k < 16 * 16; ++k) grey.push_back(static_cast<unsigned>(k % 16 * 16));
    pngfixture::writePng("tile.png", {16, 16, PNG_COLOR_TYPE_GRAY, 8, false, grey});
    struct Case {
        std::vector<std::string> options;
        const char* bits;
    };
    const Case cases[] = {
        {{}, "/BitsPerComponent 1\n"},
        {{"--colors", "16"}, "/BitsPerComponent 8\n"},
        {{"--texture", "tile.png"}, "/BitsPerComponent 8\n"},
        {{"--texture", "tile.png", "--algorithm", "symmetric"}, "/BitsPerComponent 8\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"plot",   "MAP.RAW", "--device", "Generic Postscript",
                                           "--size", "50mm",    "-o",       "page.ps"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(c.options.empty() ? "two colours" : c.options[0] + " " + c.options[1]);
        const ProgramRun run = runMirl(arguments, environment);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readText("page.ps").find(c.bits), std::string::npos);
    }
}

TEST_F(TrueSize, APictureDamagedAnywhereLeavesNoPageInEitherOrientation) {
    // A PNG cut off three quarters down: the rows the printer asks for last
    // cannot be read.
    std::vector<unsigned> grey;
    for (int k = 0; k < 300 * 200; ++k) grey.push_back(static_cast<unsigned>(k * 7919 % 256));
    const std::vector<uint8_t> png =
        pngfixture::encodePng({300, 200, PNG_COLOR_TYPE_GRAY, 8, false, grey});
    std::ofstream("CUT.PNG", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()),
               static_cast<std::streamsize>(png.size() * 3 / 4));
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        std::vector<std::string> arguments{"plot",   "CUT.PNG", "--device", "Generic Postscript",
                                           "--size", "50mm",    "-o",       "page.ps"};
        if (landscape) arguments.push_back("--landscape");
        const ProgramRun run = runMirl(arguments, environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("CUT.PNG"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists("page.ps"));
    }
}

TEST_F(TrueSize, APictureThatDoesNotFitIsRefusedWithTheLargestWidthThatDoes) {
    // The printable part of the page leaves a quarter of an inch on every
    // side: on 120 mm paper 120 - 2 x 6.35 = 107.3 mm across, whatever the
    // dots (the picture, 0.6 as tall as wide, fits the height at that width).
    struct Case {
        const char* size;
        const char* unit;
        const char* largest;
    };
    for (const Case& c : {Case{"500mm", "mm", "107"}, Case{"11cm", "cm", "10.7"},
                          Case{"5in", "in", "4.22"}}) {
        SCOPED_TRACE(c.size);
        const std::vector<std::string> arguments{
            "plot", "MAP.RAW", "--device", "Generic Postscript", "--size", c.size, "-o", "page.ps"};
        const ProgramRun refused = runMirl(arguments, environment);
        EXPECT_EQ(refused.status, 1);
        std::smatch found;
        const std::regex line(std::string("mirl: the picture fits at most ([0-9.]+) ") + c.unit +
                              " wide on " + paper + " paper\n");
        ASSERT_TRUE(std::regex_match(refused.err, found, line)) << refused.err;
        EXPECT_EQ(found[1], c.largest);
        EXPECT_FALSE(std::filesystem::exists("page.ps"));
        // The width named fits; a step wider does not.
        const double largest = std::stod(found[1]);
        const double step = std::string(c.unit) == "in"   ? 0.01
                            : std::string(c.unit) == "cm" ? 0.1
                                                          : 1;
        char fits[32], wider[32];
        std::snprintf(fits, sizeof fits, "%.2f%s", largest, c.unit);
        std::snprintf(wider, sizeof wider, "%.2f%s", largest + step, c.unit);
        std::vector<std::string> again = arguments;
        again[5] = fits;
        EXPECT_EQ(runMirl(again, environment).status, 0) << fits;
        again[5] = wider;
        EXPECT_EQ(runMirl(again, environment).status, 1) << wider;
        std::filesystem::remove("page.ps");
    }
}

// Every refusal made once the printer is open abandons its page through the
// run's own exchange files: none is left in the current folder (where
// another run's job would take it for its own cancel), nor the run's
// private folder (TMPDIR here); and a user's own "bgicnf.$$$" and
// "bgican.$$$" there are neither read nor removed, by a refused plot or a
// printed one.
TEST_F(TrueSize, RefusalsAfterThePrinterOpensLeaveNoExchangeFileAndTouchNoneOfTheUsers) {
    const std::vector<std::vector<std::string>> refusals = {
        {"--size", "500mm"},                                    // the picture does not fit
        {"--pattern-width", "10mm", "--max-elevation", "11mm"}, // above the pattern in dots
        {"--pattern-width", "400mm"},                           // past 8000 dots
        {"--dpi", "2400", "--size", "180mm", "--algorithm", "symmetric"}, // rows over 16,000
    };
    const auto leftOver = [] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename() != "MAP.RAW") names.push_back(entry.path().filename());
        return names;
    };
    for (const std::vector<std::string>& refusal : refusals) {
        std::vector<std::string> arguments{"plot", "MAP.RAW", "--device", "Generic Postscript",
                                           "-o",   "page.ps"};
        arguments.insert(arguments.end(), refusal.begin(), refusal.end());
        SCOPED_TRACE(refusal[0] + " " + refusal[1]);
        const ProgramRun run = runMirl(arguments, "PAPERSIZE=a3 TMPDIR=.");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err, "");
        EXPECT_EQ(leftOver(), std::vector<std::string>{});
    }
    std::ofstream("bgicnf.$$$") << "the user's";
    std::ofstream("bgican.$$$", std::ios::binary) << '\xFF';
    const std::vector<std::string> printed{"plot",   "MAP.RAW", "--device", "Generic Postscript",
                                           "--size", "50mm",    "-o",       "page.ps"};
    EXPECT_EQ(runMirl({"plot", "MAP.RAW", "--device", "Generic Postscript", "--size", "500mm", "-o",
                       "page.ps"},
                      environment)
                  .status,
              1);
    const ProgramRun run = runMirl(printed, environment);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists("page.ps")) << "the user's bgican.$$$ cancelled the page";
    EXPECT_EQ(readText("bgicnf.$$$"), "the user's");
    EXPECT_EQ(readText("bgican.$$$"), "\xFF");
    std::filesystem::remove("page.ps");
    std::filesystem::remove("bgicnf.$$$");
    std::filesystem::remove("bgican.$$$");
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

// A length that comes to less than one dot at the printer's resolution
// would fall back on a default (a pattern of width / 8) or make a picture
// of nothing: it is refused, by its option's name.
TEST_F(TrueSize, ALengthOfLessThanOneDotIsRefusedByName) {
    struct Case {
        std::vector<std::string> options;
        const char* error;
    };
    const Case cases[] = {
        {{"--size", "50mm", "--pattern-width", "0.001mm"},
         "mirl: --pattern-width comes to less than one dot at 720 dpi\n"},
        {{"--size", "50mm", "--eye-separation", "0.001mm"},
         "mirl: --eye-separation comes to less than one dot at 720 dpi\n"},
        {{"--size", "50mm", "--max-elevation", "0.001mm"},
         "mirl: --max-elevation comes to less than one dot at 720 dpi\n"},
        {{"--size", "0.001mm"}, "mirl: --size comes to less than one dot at 720 dpi\n"},
        {{"--pattern-width", "0.01mm"},
         "mirl: --pattern-width comes to less than one dot at 720 dpi\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"plot", "MAP.RAW", "--device", "Generic Postscript",
                                           "-o",   "page.ps"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::string shown;
        for (const std::string& word : c.options) shown += " " + word;
        SCOPED_TRACE(shown);
        const ProgramRun run = runMirl(arguments, environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.error);
        EXPECT_FALSE(std::filesystem::exists("page.ps"));
    }
    // A length of about a dot is taken.
    const ProgramRun dot = runMirl({"plot", "MAP.RAW", "--device", "Generic Postscript", "--size",
                                    "50mm", "--max-elevation", "0.04mm", "-o", "page.ps"},
                                   environment);
    EXPECT_EQ(dot.status, 0) << dot.err;
}

// What cannot be right is refused naming its real cause: a picture no
// wider than its pattern (the default one, or one set by the pattern width
// or the eye separation), a pattern wider than any picture the paper takes;
// a picture that would fit on the page turned says so.
TEST_F(TrueSize, RefusalsNameTheirCauseAndSayWhenLandscapeWouldFit) {
    struct Case {
        std::vector<std::string> options;
        const char* paperSize;
        const char* error;
    };
    const Case cases[] = {
        {{"--size", "20mm"},
         paper,
         "mirl: the pattern, 31.75 mm (half the eye separation of 63.5 mm), is not narrower than "
         "the picture, 20 mm wide: ask a larger --size, or a narrower --pattern-width or "
         "--eye-separation\n"},
        {{"--size", "2in", "--eye-separation", "5in"},
         paper,
         "mirl: the pattern, 2.5 in (half the eye separation of 5 in), is not narrower than the "
         "picture, 2 in wide: ask a larger --size, or a narrower --pattern-width or "
         "--eye-separation\n"},
        {{"--size", "4cm", "--pattern-width", "4.5cm"},
         paper,
         "mirl: the pattern, 4.5 cm, is not narrower than the picture, 4 cm wide: ask a larger "
         "--size, or a narrower --pattern-width or --eye-separation\n"},
        {{"--size", "200mm", "--pattern-width", "150mm"},
         paper,
         "mirl: no picture wider than the pattern, 150 mm, fits on 120x100mm paper\n"},
        {{"--size", "130mm"},
         "100x200mm",
         "mirl: the picture fits at most 87 mm wide on 100x200mm paper (with --landscape it "
         "fits)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"plot", "MAP.RAW", "--device", "Generic Postscript",
                                           "-o",   "page.ps"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::string shown;
        for (const std::string& word : c.options) shown += " " + word;
        SCOPED_TRACE(shown);
        const ProgramRun run =
            runMirl(arguments, std::string("PAPERSIZE=") + c.paperSize + " TMPDIR=.");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.error);
        EXPECT_FALSE(std::filesystem::exists("page.ps"));
    }
    // And so it does.
    EXPECT_EQ(runMirl({"plot", "MAP.RAW", "--device", "Generic Postscript", "-o", "page.ps",
                       "--size", "130mm", "--landscape"},
                      "PAPERSIZE=100x200mm TMPDIR=.")
                  .status,
              0);
}

TEST_F(TrueSize, SettingsAreCheckedInDotsAndOptionsOnlyWhereTheyMeanSomething) {
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* error;
    };
    const Case cases[] = {
        // 300 mm at 720 dpi is 8504 dots.
        {{"--device", "Generic Postscript", "--size", "50mm", "--pattern-width", "300mm"},
         1,
         "mirl: ERROR:  pattern width and elevation must be 0 to 8000\n"},
        {{"--device", "Generic Postscript", "--size", "50mm", "--pattern-width", "10mm",
          "--max-elevation", "11mm"},
         1,
         "mirl: Maximum elevation cannot be greater than pattern width\n"},
        {{"--device", "Generic Postscript", "--pattern-width", "400mm"},
         1,
         "mirl: ERROR:  pattern width and elevation must be 0 to 8000\n"},
        {{"--size", "50mm", "-o", "x.png"}, 2, "mirl: --size is for printers\n"},
        {{"--device", "Epson 9 pin", "--dpi", "300"}, 2, "mirl: --dpi is for Generic Postscript\n"},
        {{"--device", "Epson 9 pin", "--eye-separation", "60mm"},
         2,
         "mirl: --eye-separation goes with --size\n"},
        {{"--device", "Generic Postscript", "--size", "50"},
         2,
         "mirl: --size wants a length such as 150mm, 12.5cm or 6in, not '50' (mirl plot --help)\n"},
        {{"--device", "Generic Postscript", "--dpi", "2401"},
         2,
         "mirl: --dpi wants a number from 72 to 2400, not '2401' (mirl plot --help)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"plot", "MAP.RAW", "-o", "page.ps"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        std::string shown;
        for (const std::string& word : c.options) shown += " " + word;
        SCOPED_TRACE(shown);
        const ProgramRun run = runMirl(arguments, environment);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.error);
        EXPECT_FALSE(std::filesystem::exists("page.ps"));
    }
    // The symmetric synthesis's rows hold at most 16,000 dots.
    const ProgramRun wide =
        runMirl({"plot", "MAP.RAW", "--device", "Generic Postscript", "--dpi", "2400", "--size",
                 "180mm", "--algorithm", "symmetric", "-o", "page.ps"},
                "PAPERSIZE=a3 TMPDIR=.");
    EXPECT_EQ(wide.status, 1);
    EXPECT_EQ(wide.err, "mirl: the symmetric synthesis makes rows of at most 16000 dots: 169 mm "
                        "wide at 2400 dpi\n");
    EXPECT_FALSE(std::filesystem::exists("page.ps"));
}

} // namespace
