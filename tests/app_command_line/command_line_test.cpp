// `mirl plot` run as the real program in a scratch directory: its usage
// errors and exit statuses, no partial output after a failure, and its
// pages and pictures against the setup screen's for the same file,
// settings, seed and device (the setup screen driven here by scripted keys
// on the headless console, its printer port a file, its display in memory).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/plot_run.h"
#include "app/setup_screen.h"
#include "app_command_line/program_run.h"
#include "devices/device_table.h"
#include "engine/engine_state.h"
#include "platform/graphics.h"
#include "platform/printers/decoders.h"
#include "support/headless.h"
#include "support/load_deadline.h"
#include "support/png_fixture.h"
#include "support/printer_drivers.h"
#include "support/scratch_directory.h"
#include "tui/keyboard.h"
#include "tui/tui_state.h"

namespace fs = std::filesystem;
using namespace programrun;

namespace {

// A depth map with steps, slopes and a plateau, so that every part of the
// synthesis shows in the picture.
pngfixture::PngPicture depthMap(int width, int height) {
    std::vector<unsigned> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool plateau = x > width / 3 && x < 2 * width / 3 && y > height / 4;
            values.push_back(plateau ? 200u : static_cast<unsigned>((x * 3 + y) % 160));
        }
    return {width, height, PNG_COLOR_TYPE_GRAY, 8, false, values};
}

// A decoded PNG: its size, each dot as 0xRRGGBB, its IHDR bit depth and colour type.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    int bitDepth = 0, colourType = -1;
};

Decoded decodePng(const std::string& name) {
    Decoded decoded;
    const Bytes bytes = readFile(name);
    if (bytes.size() < 33) return decoded;
    decoded.bitDepth = bytes[24];
    decoded.colourType = bytes[25];
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return decoded;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    for (std::size_t k = 0; k + 2 < pixels.size(); k += 3)
        decoded.rgb.push_back(uint32_t{pixels[k]} << 16 | uint32_t{pixels[k + 1]} << 8 |
                              pixels[k + 2]);
    return decoded;
}

// The page an independent decoder makes (`command`, writing any PNM
// picture) as 0xRRGGBB dots: ink black; nothing when it failed.
Decoded decodedPage(const std::string& command) {
    bool ok = false;
    const printertest::Raster raster = printertest::readPnm(
        printertest::runFilter(command + " | pamtopnm | ppmtoppm | pamdepth 255", "", ok));
    Decoded decoded;
    if (!ok) return decoded;
    decoded.width = raster.width;
    decoded.height = raster.height;
    decoded.rgb = raster.dots;
    return decoded;
}

// The display's frame as the window shows it: each dot's palette colour.
Decoded shownFrame() {
    const DisplayPicture picture = lastDisplayPicture();
    Decoded frame;
    frame.width = picture.width;
    frame.height = picture.height;
    for (int k = 0; k < picture.width * picture.height; ++k)
        frame.rgb.push_back(picture.palette[picture.dots[k]]);
    return frame;
}

struct Settings {
    std::string patternWidth, maxElevation, colours, seed; // "" keeps the field's value
};

// Every run's TMPDIR is a folder of the scratch directory, empty after each
// test: `mirl plot` leaves nothing there, whatever the way out.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        providePrinterDriverFiles(); // the platform's start-up, for the setup screen
        tuiState.reset();
        appState.reset();
        fs::create_directory(temporaryFolder);
        if (const char* before = std::getenv("TMPDIR")) savedTemporaryFolder = before;
        ::setenv("TMPDIR", temporaryFolder.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("MIRL_LPT1");
        ::unsetenv("PAPERSIZE");
        if (savedTemporaryFolder)
            ::setenv("TMPDIR", savedTemporaryFolder->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        for (const auto& entry : fs::recursive_directory_iterator(temporaryFolder))
            ADD_FAILURE() << "left in TMPDIR: " << entry.path();
    }

    // The setup screen: the file and settings typed, the device row picked
    // from the menus (and the orientation for a printer), then Esc.
    void plotOnSetupScreen(const std::string& file, const Settings& settings, int entry,
                           bool turned = false) {
        headless::typeText(file);
        headless::pushKeyCode(keyEnter);
        for (const std::string* field :
             {&settings.patternWidth, &settings.maxElevation, &settings.colours, &settings.seed}) {
            headless::typeText(*field);
            headless::pushKeyCode(keyEnter);
        }
        const DevicePlace place = deviceGroupOf(static_cast<int16_t>(entry));
        for (int k = 1; k < place.group; ++k) headless::pushKeyCode(keyDown);
        headless::pushKeyCode(keyEnter);
        const bool menu = entry + 1 < deviceCount && DeviceTable[entry + 1].group == place.group;
        if (menu || place.position > 0) {
            for (int k = 0; k < place.position; ++k) headless::pushKeyCode(keyDown);
            headless::pushKeyCode(keyEnter);
        }
        if (DeviceTable[entry].isPrinter) {
            if (turned) headless::pushKeyCode(keyDown);
            headless::pushKeyCode(keyEnter);
        }
        // The plot looks for Esc before every row and the printer between
        // bands: the keys after the plot stay hidden from those looks.
        constexpr int unseenByPolls = 1 << 30;
        if (!DeviceTable[entry].isPrinter) headless::pushKeyCode(' ', unseenByPolls);
        headless::pushKeyCode(keyEsc, unseenByPolls);
        headless::pushKeyCode(keyEsc);
        ASSERT_EQ(runSetupScreen(), 0);
    }

    // The same on the command line.
    std::vector<std::string> plotArguments(const std::string& file, const Settings& settings,
                                           int entry, bool turned) {
        std::vector<std::string> arguments{"plot", file};
        const std::pair<const char*, const std::string*> options[] = {
            {"--pattern-width", &settings.patternWidth},
            {"--max-elevation", &settings.maxElevation},
            {"--colors", &settings.colours},
            {"--seed", &settings.seed}};
        for (const auto& [name, value] : options)
            if (!value->empty()) arguments.insert(arguments.end(), {name, *value});
        arguments.insert(arguments.end(), {"--device", DeviceTable[entry].deviceName,
                                           "--resolution", DeviceTable[entry].resolutionName});
        if (turned) arguments.push_back("--landscape");
        return arguments;
    }

    ScratchDirectory scratch{"mirl-cli"};
    const std::string temporaryFolder = (scratch.path() / "tmp").string();
    std::optional<std::string> savedTemporaryFolder;
};

struct SameCase {
    const char* deviceName;
    const char* resolutionName;
    bool turned;
    Settings settings;
};

int entryOf(const char* device, const char* resolution) {
    for (int entry = 0; entry < deviceCount; ++entry)
        if (std::string(DeviceTable[entry].deviceName) == device &&
            std::string(DeviceTable[entry].resolutionName) == resolution)
            return entry;
    ADD_FAILURE() << "no row " << device << " " << resolution;
    return 0;
}

TEST_F(CommandLine, EveryPrinterLanguageGetsTheSetupScreensPageByteForByte) {
    pngfixture::writePng("MAP.PNG", depthMap(160, 90));
    // Both ways read the paper from the same environment.
    ::setenv("PAPERSIZE", "a4", 1);
    const SameCase cases[] = {
        {"Epson 9 pin", "120x144 dpi", false, {"", "", "", "17"}},
        {"Epson 24 pin", "180x180 dpi", true, {"30", "", "", "5"}},
        {"HP LaserJet/DeskJet", "75x75 dpi", false, {"24", "8", "", "300"}},
        {"HP PaintJet", "90x90 dpi", false, {"", "", "8", "2"}},
        {"Generic Postscript", "720x720 dpi", false, {"40", "12", "256", "9"}},
    };
    for (const SameCase& c : cases) {
        SCOPED_TRACE(c.deviceName);
        const int entry = entryOf(c.deviceName, c.resolutionName);
        ::setenv("MIRL_LPT1", "screen.prn", 1);
        SetUp();
        plotOnSetupScreen("map.png", c.settings, entry, c.turned);
        ::unsetenv("MIRL_LPT1");
        const Bytes expected = readFile("screen.prn");
        ASSERT_GT(expected.size(), 100u);

        std::vector<std::string> arguments = plotArguments("map.png", c.settings, entry, c.turned);
        arguments.insert(arguments.end(), {"-o", "command.prn"});
        const ProgramRun run = runMirl(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(readFile("command.prn") == expected) << "the pages differ";
        EXPECT_FALSE(fs::exists("temp.raw")) << "the converted picture was left";
    }
}

TEST_F(CommandLine, WithoutAnOutputThePageGoesToThePrinterPortAsOnTheSetupScreen) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    const int entry = entryOf("HP LaserJet/DeskJet", "150x150 dpi");
    plotOnSetupScreen("MAP.PNG", {}, entry);
    const Bytes expected = readFile("LPT1.PRN");
    fs::remove("LPT1.PRN");
    const ProgramRun run = runMirl(plotArguments("MAP.PNG", {}, entry, false));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile("LPT1.PRN") == expected);
}

TEST_F(CommandLine, EveryKindOfDisplayGivesTheSetupScreensDots) {
    pngfixture::writePng("DEPTH.PNG", depthMap(300, 160));
    const SameCase cases[] = {
        {"VGA 256", "640x400", false, {"", "", "256", "77"}},
        {"VGA/EGA 16", "320x200", false, {"48", "", "16", "1"}},
        {"Mono Graphics", "720x350", false, {"", "20", "", "3"}},
        {"VGA 256", "320x200", false, {"", "", "2", "0"}},
    };
    for (const SameCase& c : cases) {
        SCOPED_TRACE(std::string(c.deviceName) + " " + c.resolutionName);
        const int entry = entryOf(c.deviceName, c.resolutionName);
        SetUp();
        plotOnSetupScreen("DEPTH.PNG", c.settings, entry);
        const Decoded expected = shownFrame();
        ASSERT_GT(expected.width, 0);

        std::vector<std::string> arguments = plotArguments("DEPTH.PNG", c.settings, entry, false);
        arguments.insert(arguments.end(), {"-o", "frame.png"});
        const ProgramRun run = runMirl(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        const Decoded picture = decodePng("frame.png");
        EXPECT_EQ(picture.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(picture.width, expected.width);
        EXPECT_EQ(picture.height, expected.height);
        EXPECT_TRUE(picture.rgb == expected.rgb) << "the dots differ";
        // The smallest depth that holds the colours the picture uses.
        const std::size_t used =
            std::set<uint32_t>(expected.rgb.begin(), expected.rgb.end()).size();
        const int depth = used <= 2 ? 1 : used <= 4 ? 2 : used <= 16 ? 4 : 8;
        EXPECT_EQ(picture.bitDepth, depth) << used << " colours";
    }
}

TEST_F(CommandLine, APictureAtItsOwnSizeIsTheFilesPictureAsTheSynthesisPlacesIt) {
    // 1024 wide: the bars are h = 5 dots either side. The synthesis puts
    // them at row (619 - 600) / 2 = 9 of a display 600 + 4h - 1 = 619 tall;
    // the picture starts there, 600 + 2h = 610 tall, and its rows are those
    // the 1024x768 display shows from its bars' first row, (768 - 600) / 2
    // = 84, on.
    pngfixture::writePng("WIDE.PNG", depthMap(1024, 600));
    const ProgramRun own = runMirl({"plot", "WIDE.PNG", "--seed", "4", "-o", "own.png"});
    ASSERT_EQ(own.status, 0) << own.err;
    const ProgramRun display = runMirl({"plot", "WIDE.PNG", "--seed", "4", "--device", "vga 256",
                                        "--resolution", "SVGA 1024X768", "-o", "display.png"});
    ASSERT_EQ(display.status, 0) << display.err;
    const Decoded picture = decodePng("own.png");
    const Decoded screen = decodePng("display.png");
    ASSERT_EQ(picture.width, 1024);
    ASSERT_EQ(picture.height, 610);
    ASSERT_EQ(screen.height, 768);
    EXPECT_TRUE(std::equal(picture.rgb.begin(), picture.rgb.end(), screen.rgb.begin() + 84 * 1024))
        << "the own-size picture is not the display's rows 84 to 693";
    // Its first row holds the bars' top, and no row is blank above them.
    EXPECT_NE(std::set<uint32_t>(picture.rgb.begin(), picture.rgb.begin() + 1024).size(), 1u);
    // Two colours: black and white, one bit a dot.
    EXPECT_EQ(std::set<uint32_t>(picture.rgb.begin(), picture.rgb.end()),
              (std::set<uint32_t>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(picture.bitDepth, 1);
}

TEST_F(CommandLine, EveryOwnSizePictureIsWrittenInASmallAddressSpace) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under a memory limit";
#endif
    // 16384 x 16384: a frame of it would be 256 MB, a true-colour one 1 GB;
    // the address space is 200 MB. Each algorithm and colour source writes
    // its rows as it makes them.
    pngfixture::writeBlankPng("HUGE.PNG", 16384, 16384);
    pngfixture::writePng("TILE.PNG",
                         {3,
                          2,
                          PNG_COLOR_TYPE_RGB,
                          8,
                          false,
                          {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 10, 70, 1, 2, 3}});
    const std::vector<std::vector<std::string>> plots = {
        {"--algorithm", "symmetric"},
        {"--texture", "TILE.PNG"},
        {"--algorithm", "symmetric", "--texture", "TILE.PNG", "--cross-eyed"},
    };
    for (const auto& options : plots) {
        std::vector<std::string> arguments = {"plot", "HUGE.PNG", "-o", "huge.png"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramRun run = runMirl(arguments, "ulimit -v 200000 && ");
        EXPECT_EQ(run.status, 0) << options[1] << ": " << run.err;
        // The bars' band above the map's rows: 2h, h = 16384 / 200.
        const Bytes bytes = readFile("huge.png");
        ASSERT_GE(bytes.size(), 33u);
        const auto word = [&](std::size_t at) {
            return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
        };
        EXPECT_EQ(word(16), 16384);
        EXPECT_EQ(word(20), 16384 + 2 * 81);
        // An independent decoder reads it whole.
        EXPECT_EQ(std::system("pngtopnm huge.png > /dev/null 2>&1"), 0) << options[1];
        fs::remove("huge.png");
    }
}

// --cross-eyed gives the picture of the inverted map, on a display and on
// a printer's page.
TEST_F(CommandLine, CrossEyedIsThePlotOfTheInvertedMap) {
    pngfixture::PngPicture map = depthMap(120, 50);
    pngfixture::PngPicture inverted = map;
    for (unsigned& v : inverted.values) v = 255 - v; // 8-bit grey: maxValue 255
    pngfixture::writePng("MAP.PNG", map);
    pngfixture::writePng("INVERTED.PNG", inverted);
    const std::vector<std::vector<std::string>> devices = {
        {"-o", "OUT.png"},
        {"--device", "vga 256", "--colors", "16", "-o", "OUT.png"},
        {"--device", "hp laserjet/deskjet", "-o", "OUT.prn"}};
    for (const std::vector<std::string>& device : devices) {
        SCOPED_TRACE(device[1]);
        std::vector<std::string> crossed = {"plot", "MAP.PNG", "--cross-eyed", "--seed", "3"};
        std::vector<std::string> plain = {"plot", "INVERTED.PNG", "--seed", "3"};
        crossed.insert(crossed.end(), device.begin(), device.end());
        plain.insert(plain.end(), device.begin(), device.end());
        const std::string out = device.back();
        ASSERT_EQ(runMirl(plain).status, 0);
        const Bytes expected = readFile(out);
        const ProgramRun run = runMirl(crossed);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(readFile(out) == expected);
        // Without it, the map's own depth: another picture.
        crossed.erase(crossed.begin() + 2);
        ASSERT_EQ(runMirl(crossed).status, 0);
        EXPECT_FALSE(readFile(out) == expected);
    }
}

// The file as the user names it: a path longer than the file field's 60
// characters, a lower-case ".raw", and a PNG named ".raw" (known by its
// signature and converted, not read as an elevation file).
TEST_F(CommandLine, AFileIsTakenAsNamedWhateverItsLengthAndAPngByItsSignature) {
    const std::string folder =
        fs::current_path().string() + "/a-folder-whose-name-is-long/and-another-one-below-it";
    fs::create_directories(folder);
    pngfixture::writePng("DEPTH.PNG", depthMap(96, 40));
    fs::copy_file("DEPTH.PNG", folder + "/depth.raw");
    const ProgramRun reference = runMirl({"plot", "DEPTH.PNG", "-o", "reference.png"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::string path = folder + "/depth.raw";
    ASSERT_GT(path.size(), 60u);
    const ProgramRun run = runMirl({"plot", path, "-o", "named.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile("named.png") == readFile("reference.png"));
    // An elevation file under a lower-case name, deep down.
    std::ofstream(folder + "/flat.raw", std::ios::binary)
        .write("\x04\x00\x02\x00\x01\x00\xff\x00\x01\x02\x03\x04\x05\x06\x07\x08", 16);
    const ProgramRun flat = runMirl({"plot", folder + "/flat.raw", "-o", "flat.png"});
    EXPECT_EQ(flat.status, 0) << flat.err;
    EXPECT_TRUE(fs::exists("flat.png"));
}

bool anyFileStartingWith(const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

// The own-size picture is written row by row while it is drawn, with the
// colours the plot is foretold to use; a fifo cannot take a picture back,
// so there it is written from the whole frame. Both give the same bytes:
// for every kind of map, colour count and the plots whose colours differ
// from the foretold ones (a few random draws of 256 colours; elevations
// drawn as colours where the shift is a whole pattern), which are made
// again the frame's way.
TEST_F(CommandLine, TheOwnSizePictureWrittenAsItIsDrawnIsTheFramesPicture) {
    pngfixture::writePng("MAP.PNG", depthMap(640, 300));
    pngfixture::PngPicture deep = depthMap(410, 90);
    deep.bitDepth = 16;
    for (unsigned& value : deep.values) value *= 300;
    pngfixture::writePng("DEEP.PNG", deep);
    pngfixture::writePng("TINY.PNG", depthMap(16, 4));
    {
        std::ofstream raw("MAP.RAW", std::ios::binary);
        raw.write("\x2c\x01\x50\x00\x01\x00\x64\x00", 8); // 300 x 80, maxValue 100
        for (int i = 0; i < 300 * 80; ++i) raw.put(static_cast<char>(i * 13 % 101));
    }
    ASSERT_EQ(::mkfifo("fifo.png", 0600), 0);
    const std::vector<std::vector<std::string>> cases = {
        {"MAP.PNG"},
        {"MAP.PNG", "--colors", "4", "--seed", "9"},
        {"MAP.PNG", "--colors", "256", "--pattern-width", "90"},
        {"DEEP.PNG", "--colors", "16"},
        {"MAP.RAW", "--colors", "3"},
        {"TINY.PNG", "--colors", "256", "--pattern-width", "2"},
        {"MAP.PNG", "--pattern-width", "40", "--max-elevation", "40"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::vector<std::string> arguments{"plot"};
        arguments.insert(arguments.end(), c.begin(), c.end());
        std::string name;
        for (const std::string& part : c) name += part + " ";
        SCOPED_TRACE(name);
        // The fifo's reader is there before the run starts (the run refuses a
        // pipe nobody reads), and a writer of the test's own keeps it from
        // seeing the end before the run has written; it ends when both
        // writers have gone.
        const int readEnd = ::open("fifo.png", O_RDONLY | O_NONBLOCK);
        ASSERT_GE(readEnd, 0);
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
        const int heldWriteEnd = ::open("fifo.png", O_WRONLY | O_NONBLOCK);
        ASSERT_GE(heldWriteEnd, 0);
        Bytes fromFrame;
        std::thread reader([&] {
            uint8_t block[65536];
            for (ssize_t got; (got = ::read(readEnd, block, sizeof block)) > 0;)
                fromFrame.insert(fromFrame.end(), block, block + got);
        });
        arguments.insert(arguments.end(), {"-o", "fifo.png"});
        const ProgramRun piped = runMirl(arguments);
        ::close(heldWriteEnd);
        reader.join();
        ::close(readEnd);
        EXPECT_EQ(piped.status, 0) << piped.err;
        arguments.back() = "streamed.png";
        const ProgramRun streamed = runMirl(arguments);
        EXPECT_EQ(streamed.status, 0) << streamed.err;
        EXPECT_FALSE(fromFrame.empty());
        EXPECT_TRUE(readFile("streamed.png") == fromFrame) << "the pictures differ";
        EXPECT_FALSE(anyFileStartingWith(".mirl-png-")) << "a temporary file is left";
    }
}

// A grey PNG whose rows are stored as they are (zlib's stored blocks, no
// filter), one IDAT chunk a row: a picture cut inside a row's chunk fails
// at that row.
Bytes storedGreyPng(int width, int height) {
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes png = signature;
    const auto word = [](Bytes& to, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.push_back(static_cast<uint8_t>(value >> shift));
    };
    Bytes header;
    word(header, static_cast<uint32_t>(width));
    word(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 0, 0, 0, 0}); // 8-bit grey, not interlaced
    const Bytes ihdr = pngfixture::makeChunk("IHDR", header);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    uint32_t a = 1, b = 0; // Adler-32 of the rows
    for (int y = 0; y < height; ++y) {
        Bytes data;
        const auto rowBytes = static_cast<uint16_t>(width + 1);
        if (y == 0) data.insert(data.end(), {0x78, 0x01});
        // One stored block a row, the last one final.
        data.push_back(y == height - 1 ? 1 : 0);
        data.insert(data.end(),
                    {static_cast<uint8_t>(rowBytes & 0xFF), static_cast<uint8_t>(rowBytes >> 8),
                     static_cast<uint8_t>(~rowBytes & 0xFF),
                     static_cast<uint8_t>((~rowBytes >> 8) & 0xFF)});
        Bytes row(1, 0); // no filter
        for (int x = 0; x < width; ++x) row.push_back(static_cast<uint8_t>((x * 4 + y) & 0xFF));
        for (const uint8_t byte : row) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        data.insert(data.end(), row.begin(), row.end());
        if (y == height - 1) word(data, b << 16 | a);
        const Bytes chunk = pngfixture::makeChunk("IDAT", data);
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    const Bytes iend = pngfixture::makeChunk("IEND", {});
    png.insert(png.end(), iend.begin(), iend.end());
    return png;
}

// Where the IDAT chunk of row `row` (1 the top one) of storedGreyPng starts.
std::size_t rowChunkOffset(const Bytes& png, int row) {
    std::size_t at = pngfixture::chunkOffset(png, "IDAT");
    for (int k = 1; k < row; ++k) {
        const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                                   std::size_t{png[at + 2]} << 8 | png[at + 3];
        at += 12 + length;
    }
    return at;
}

void writeBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct UsageCase {
    std::vector<std::string> arguments;
    int status;
    std::string said; // part of the one line on standard error
};

// Each run: its status, nothing on standard output, its one line on
// standard error, and no output file or converted picture left.
template <std::size_t N> void expectEachSaysWhy(const UsageCase (&cases)[N]) {
    for (const UsageCase& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " " + argument;
        SCOPED_TRACE("mirl" + shown);
        const ProgramRun run = runMirl(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
        EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("mirl: ", 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists("x.png"));
        EXPECT_FALSE(fs::exists("temp.raw"));
    }
}

TEST_F(CommandLine, UsageErrorsAndFailedPlotsSayWhyInOneLineWithTheirStatus) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    std::ofstream("BAD.PNG") << "\x89PNG\r\n\x1a\nnothing more";
    fs::create_directory("FOLDER");
    fs::create_symlink("MAP.PNG", "LINK.PNG");
    const Bytes map = readFile("MAP.PNG");
    std::ofstream("PHOTO.JPG") << "\xff\xd8\xff\xe0\x00\x10JFIF";
    std::ofstream("MAP.PGM") << "P5\n2 2\n255\n\x01\x02\x03\x04";
    std::ofstream("NOTES.TXT") << "a map of the moon";
    std::ofstream("OLD.PCX") << std::string("\x0a\x03\x01\x08", 4) << std::string(200, '\0');
    // A picture of 40 rows, each in a chunk of its own: cut inside row 31,
    // and cut after its last row.
    const Bytes stored = storedGreyPng(64, 40);
    writeBytes(
        "CUT.PNG",
        Bytes(stored.begin(), stored.begin() + static_cast<long>(rowChunkOffset(stored, 31) + 30)));
    writeBytes("TAIL.PNG",
               Bytes(stored.begin(),
                     stored.begin() + static_cast<long>(pngfixture::chunkOffset(stored, "IEND"))));
    const UsageCase cases[] = {
        {{"bogus"}, 2, "unknown command 'bogus'"},
        {{"plot"}, 2, "plot wants a FILE"},
        {{"plot", "MAP.PNG", "OTHER.PNG", "-o", "x.png"}, 2, "one too many"},
        {{"plot", "MAP.PNG", "--colors", "1", "-o", "x.png"},
         2,
         "--colors wants a number from 2 to 256"},
        {{"plot", "MAP.PNG", "--seed", "32768", "-o", "x.png"}, 2, "--seed wants a number"},
        {{"plot", "MAP.PNG", "--pattern-width", "12x", "-o", "x.png"}, 2, "--pattern-width"},
        {{"plot", "MAP.PNG", "--seed"}, 2, "--seed wants a value"},
        {{"plot", "MAP.PNG", "--sharpness", "3"}, 2, "unknown option '--sharpness'"},
        {{"plot", "MAP.PNG"}, 2, "name a --device, or -o NAME.png"},
        {{"plot", "MAP.PNG", "-o", "page.ps"}, 2, "name a --device, or -o NAME.png"},
        {{"plot", "MAP.PNG", "--device", "Plotter", "-o", "x"}, 2, "no device named 'Plotter'"},
        {{"plot", "MAP.PNG", "--device", "HP PaintJet", "--resolution", "300x300 dpi"},
         2,
         "HP PaintJet has no resolution '300x300 dpi' (mirl plot --help lists them)"},
        {{"plot", "MAP.PNG", "--device", "VGA 256"}, 2, "needs -o NAME.png"},
        {{"plot", "MAP.PNG", "--device", "VGA 256", "--landscape", "-o", "x.png"},
         2,
         "--landscape is for printers"},
        {{"plot", "*.PNG", "-o", "x.png"}, 2, "wildcard"},
        // Control bytes from the arguments are shown escaped.
        {{"plot", "a\x1b[2Jb.raw", "-o", "x.png"},
         1,
         "cannot read a\\e[2Jb.raw: No such file or directory"},
        {{"plot", "MAP.PNG", "--device", "bell\a\xc2\x9b"},
         2,
         "no device named 'bell\\x07\\xc2\\x9b'"},
        {{"plot",
          "csi\x9b"
          "2J.raw",
          "-o", "x.png"},
         1,
         "cannot read csi\\x9b"
         "2J.raw: No such file or directory"},
        // Names as they were written, of any length.
        {{"plot", "maps/none.raw", "-o", "x.png"},
         1,
         "cannot read maps/none.raw: No such file or directory"},
        {{"plot", std::string(300, 'n') + ".png", "-o", "x.png"},
         1,
         "cannot read " + std::string(300, 'n') + ".png: File name too long"},
        {{"plot", "NONE.PNG", "-o", "x.png"}, 1, "cannot read NONE.PNG: No such file or directory"},
        {{"plot", "BAD.PNG", "-o", "x.png"},
         1,
         "BAD.PNG is a damaged PNG (it cannot be decoded up to its first row)"},
        // Longer than the message line: told whole all the same.
        {{"plot", std::string(56, 'N') + ".PNG", "-o", "x.png"},
         1,
         "cannot read " + std::string(56, 'N') + ".PNG: No such file or directory"},
        // Which reason: not there, not a file, not a picture it reads, damaged where.
        {{"plot", "FOLDER", "-o", "x.png"}, 1, "cannot read FOLDER: Is a directory"},
        {{"plot", "PHOTO.JPG", "-o", "x.png"},
         1,
         "PHOTO.JPG is a JPEG picture, not a picture mirl plot reads: an elevation file (.RAW), "
         "a 256-colour PCX or a PNG depth map"},
        {{"plot", "MAP.PGM", "-o", "x.png"},
         1,
         "MAP.PGM is a netpbm picture (PGM), not a picture mirl plot reads"},
        {{"plot", "NOTES.TXT", "-o", "x.png"}, 1, "NOTES.TXT is not a picture mirl plot reads"},
        {{"plot", "OLD.PCX", "-o", "x.png"}, 1, "OLD.PCX is not a 256-colour PCX picture"},
        {{"plot", "CUT.PNG", "-o", "x.png"}, 1, "CUT.PNG is damaged at row 31 of 40"},
        {{"plot", "CUT.PNG", "--device", "VGA 256", "-o", "x.png"},
         1,
         "CUT.PNG is damaged at row 31 of 40"},
        {{"plot", "TAIL.PNG", "-o", "x.png"}, 1, "TAIL.PNG is damaged after its last row"},
        // The output that would overwrite what the plot reads, however named.
        {{"plot", "MAP.PNG", "-o", "MAP.PNG"},
         2,
         "-o names the file to plot, MAP.PNG: it would be overwritten"},
        {{"plot", "map.png", "-o", "LINK.PNG"},
         2,
         "-o names the file to plot, map.png: it would be overwritten"},
        {{"plot", "PHOTO.JPG", "--texture", "MAP.PNG", "-o", "MAP.PNG"},
         2,
         "-o names the texture, MAP.PNG: it would be overwritten"},
        {{"plot", "MAP.PNG", "--pattern-width", "10", "--max-elevation", "11", "-o", "x.png"},
         1,
         "Maximum elevation cannot be greater than pattern width"},
        {{"plot", "MAP.PNG", "-o", "nodir/x.png"}, 1, "cannot write nodir/x.png"},
        {{"plot", "MAP.PNG", "--texture", "NONE.PNG", "-o", "x.png"},
         1,
         "cannot read the texture NONE.PNG"},
        {{"plot", "MAP.PNG", "--texture", "BAD.PNG", "-o", "x.png"},
         1,
         "the texture BAD.PNG is not a PNG picture"},
        {{"plot", "MAP.PNG", "--texture=", "-o", "x.png"}, 2, "--texture wants a path"},
        {{"plot", "MAP.PNG", "--device", "generic postscript", "-o", "nodir/page.ps"},
         1,
         "GRAPHICS ERROR: "},
    };
    expectEachSaysWhy(cases);
    EXPECT_TRUE(readFile("MAP.PNG") == map) << "the map was overwritten";
}

// A tile of 30 x 20 in 600 colours.
pngfixture::PngPicture colourTile() {
    std::vector<unsigned> values;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            values.insert(values.end(),
                          {static_cast<unsigned>(x * 8), static_cast<unsigned>(y * 12),
                           static_cast<unsigned>((x + y) % 7 * 30)});
    return {30, 20, PNG_COLOR_TYPE_RGB, 8, false, values};
}

// Whether every row of the raster repeats every `period` dots from column
// `from` to `to` (a flat map's stereogram: each pixel linked to the one a
// pattern to its left).
bool repeatsAlongEveryRow(const std::vector<uint32_t>& dots, int width, int from, int to,
                          int period, int firstRow = 0) {
    const int height = static_cast<int>(dots.size()) / width;
    for (int y = firstRow; y < height; ++y)
        for (int x = from; x + period < to; ++x)
            if (dots[static_cast<std::size_t>(y * width + x)] !=
                dots[static_cast<std::size_t>(y * width + x + period)])
                return false;
    return true;
}

TEST_F(CommandLine, ATexturedPictureAtItsOwnSizeIsInTheTilesOwnColours) {
    pngfixture::writePng("TILE.PNG", colourTile());
    pngfixture::writePng(
        "FLAT.PNG", {64, 40, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<unsigned>(64 * 40, 0)});
    const ProgramRun run = runMirl({"plot", "FLAT.PNG", "--texture", "TILE.PNG", "--pattern-width",
                                    "16", "--max-elevation", "5", "-o", "own.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Decoded picture = decodePng("own.png");
    EXPECT_EQ(picture.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(picture.bitDepth, 8);
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 40);
    const pngfixture::PngPicture tile = colourTile();
    std::set<uint32_t> tileColours;
    for (std::size_t k = 0; k + 2 < tile.values.size(); k += 3)
        tileColours.insert(tile.values[k] << 16 | tile.values[k + 1] << 8 | tile.values[k + 2]);
    const std::set<uint32_t> used(picture.rgb.begin(), picture.rgb.end());
    EXPECT_TRUE(std::includes(tileColours.begin(), tileColours.end(), used.begin(), used.end()));
    EXPECT_GT(used.size(), 100u);
    EXPECT_TRUE(repeatsAlongEveryRow(picture.rgb, 64, 0, 64, 16));
    // The same seed, the same picture; the --seed moves the tile.
    const Bytes first = readFile("own.png");
    ASSERT_EQ(runMirl({"plot", "FLAT.PNG", "--texture", "TILE.PNG", "--pattern-width", "16",
                       "--max-elevation", "5", "-o", "own.png"})
                  .status,
              0);
    EXPECT_EQ(readFile("own.png"), first);
    ASSERT_EQ(runMirl({"plot", "FLAT.PNG", "--texture", "TILE.PNG", "--pattern-width", "16",
                       "--max-elevation", "5", "--seed", "9", "-o", "own.png"})
                  .status,
              0);
    EXPECT_NE(readFile("own.png"), first);
}

// A textured picture at its own size takes --colors as the devices do (two:
// the tile dithered to black and white; fewer than 256: that many), and its
// bars are white on its black.
TEST_F(CommandLine, ATexturedPictureTakesTheColoursAskedAndWhiteBars) {
    pngfixture::writePng("TILE.PNG", colourTile());
    pngfixture::writePng(
        "FLAT.PNG", {400, 60, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<unsigned>(400 * 60, 0)});
    struct Case {
        const char* colours;
        std::size_t fewest, most;
    };
    for (const Case& c : {Case{"2", 2, 2}, Case{"16", 3, 16}, Case{"", 100, 602}}) {
        SCOPED_TRACE(std::string("--colors ") + c.colours);
        std::vector<std::string> arguments{
            "plot", "FLAT.PNG",        "--texture", "TILE.PNG", "--pattern-width",
            "40",   "--max-elevation", "10",        "-o",       "own.png"};
        if (c.colours[0] != '\0') arguments.insert(arguments.end(), {"--colors", c.colours});
        const ProgramRun run = runMirl(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const Decoded picture = decodePng("own.png");
        ASSERT_EQ(picture.width, 400);
        const std::set<uint32_t> used(picture.rgb.begin(), picture.rgb.end());
        EXPECT_GE(used.size(), c.fewest);
        EXPECT_LE(used.size(), c.most);
        if (c.most == 2) {
            EXPECT_EQ(used, (std::set<uint32_t>{0x000000, 0xFFFFFF}));
        }
        // The bars: 5 dots square, one pattern apart about the middle.
        for (const int x : {180, 220}) EXPECT_EQ(picture.rgb[2 * 400 + x], 0xFFFFFFu) << x;
        EXPECT_EQ(picture.rgb[2 * 400 + 200], 0x000000u);
    }
}

// Textured pages read back by netpbm and Ghostscript: a flat map repeats
// every pattern width along every row of the page, in dithered black and
// white (escp2topbm), the PaintJet's colours (pjtoppm) and the PostScript
// page in the tile's own colours (gs).
TEST_F(CommandLine, TexturedPagesReadBackByTheIndependentDecodersKeepTheirLinks) {
    pngfixture::writePng("TILE.PNG", colourTile());
    pngfixture::writePng(
        "FLAT.PNG", {64, 40, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<unsigned>(64 * 40, 0)});
    struct Case {
        const char* device;
        const char* decoder; // nullptr: the PaintJet's rows, one mode's stretch at a time
        int dotsAcross;      // of the 1.5 x 1 inch sheet
        std::size_t fewestColours;
    };
    const Case cases[] = {
        {"Epson 24 pin", "escp2topbm", 270, 2},
        {"HP PaintJet", nullptr, 135, 4},
        {"Generic Postscript",
         "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r720 -dGraphicsAlphaBits=1 "
         "-sOutputFile=- -",
         1080, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const ProgramRun run =
            runMirl({"plot", "FLAT.PNG", "--texture", "TILE.PNG", "--pattern-width", "16",
                     "--max-elevation", "5", "--device", c.device, "-o", "page.prn"},
                    "PAPERSIZE=1.5x1in");
        ASSERT_EQ(run.status, 0) << run.err;
        Decoded page;
        if (c.decoder) {
            page = decodedPage(std::string(c.decoder) + " <page.prn");
            ASSERT_GT(page.width, 0) << c.decoder;
        } else {
            // pjtoppm reads every row in the last mode it was given, and
            // the page changes modes between rows.
            const printertest::PaintJetPage stretches =
                printertest::readPaintJetPage(readText("page.prn"));
            ASSERT_EQ(stretches.error, "");
            page.width = stretches.rgb.width;
            page.height = stretches.rgb.height;
            page.rgb = stretches.rgb.dots;
        }
        ASSERT_GT(page.width, 0);
        // The picture's 40 rows are the last with ink; the first of them
        // covers the alignment bars' last line, the rows above hold the bars.
        const int x0 = (c.dotsAcross - 64) / 2;
        int lastInk = -1;
        for (int y = 0; y < page.height; ++y)
            for (int x = x0; x < x0 + 64; ++x)
                if (page.rgb[static_cast<std::size_t>(y * page.width + x)] != 0xFFFFFF) lastInk = y;
        ASSERT_GE(lastInk, 39);
        EXPECT_TRUE(repeatsAlongEveryRow(page.rgb, page.width, x0, x0 + 64, 16, lastInk - 38));
        const std::set<uint32_t> used(page.rgb.begin(), page.rgb.end());
        EXPECT_GE(used.size(), c.fewestColours);
        fs::remove("page.prn");
    }
}

// A textured PostScript page is an RGB image in the tile's own colours:
// rendered by Ghostscript at the page's resolution, a page of 96 dpi (the
// screens' fill shift) shows the own-size picture dot for dot, and a page
// printed at a size holds only the tile's colours with every link kept,
// portrait and landscape.
TEST_F(CommandLine, ATexturedPostScriptPageIsAnRgbImageInTheTilesColours) {
    pngfixture::writePng("TILE.PNG", colourTile());
    std::vector<unsigned> depths(64 * 40, 0);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 44; ++x) depths[static_cast<std::size_t>(y * 64 + x)] = 200;
    pngfixture::writePng("BOX.PNG", {64, 40, PNG_COLOR_TYPE_GRAY, 8, false, depths});
    pngfixture::writePng(
        "FLAT.PNG", {64, 40, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<unsigned>(64 * 40, 0)});
    const std::vector<std::string> textured{"--texture", "TILE.PNG", "--seed", "5"};
    const auto plot = [&](const char* map, std::vector<std::string> more) {
        std::vector<std::string> arguments{"plot", map};
        arguments.insert(arguments.end(), textured.begin(), textured.end());
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runMirl(arguments, "PAPERSIZE=2x1.5in");
    };
    ASSERT_EQ(
        plot("BOX.PNG", {"--pattern-width", "16", "--max-elevation", "5", "-o", "own.png"}).status,
        0);
    const Decoded own = decodePng("own.png");
    ASSERT_EQ(own.width, 64);
    const pngfixture::PngPicture tile = colourTile();
    std::set<uint32_t> tileColours;
    for (std::size_t k = 0; k + 2 < tile.values.size(); k += 3)
        tileColours.insert(tile.values[k] << 16 | tile.values[k + 1] << 8 | tile.values[k + 2]);

    struct Case {
        const char* map;
        std::vector<std::string> options;
        int dotsPerInch;
        int pictureWidth, pictureRows, pattern; // in dots
        bool ownSize;                           // the own-size picture, dot for dot
    };
    const Case cases[] = {
        {"BOX.PNG",
         {"--dpi", "96", "--pattern-width", "16", "--max-elevation", "5"},
         96,
         64,
         38,
         16,
         true},
        {"FLAT.PNG",
         {"--size", "20mm", "--dpi", "150", "--pattern-width", "4mm", "--max-elevation", "1mm"},
         150,
         118,
         70,
         24,
         false},
        {"FLAT.PNG", {"--pattern-width", "16", "--max-elevation", "5"}, 720, 64, 38, 16, false},
    };
    for (const Case& c : cases)
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::string(c.map) + " " + std::to_string(c.dotsPerInch) +
                         (turned ? " landscape" : " portrait"));
            std::vector<std::string> options = c.options;
            options.insert(options.end(), {"--device", "Generic Postscript", "-o", "page.ps"});
            if (turned) options.push_back("--landscape");
            const ProgramRun run = plot(c.map, options);
            ASSERT_EQ(run.status, 0) << run.err;
            const Bytes bytes = readFile("page.ps");
            const std::string text(bytes.begin(), bytes.end());
            EXPECT_NE(text.find("/DeviceRGB setcolorspace\n"), std::string::npos);
            EXPECT_EQ(text.find("/Indexed"), std::string::npos);
            const std::string command =
                "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -dGraphicsAlphaBits=1 -r" +
                std::to_string(c.dotsPerInch) + " -sOutputFile=- page.ps";
            const Decoded paper = decodedPage(command);
            ASSERT_GT(paper.width, 0) << command;
            // The picture upright: a landscape page turned back a quarter.
            const int width = turned ? paper.height : paper.width;
            const int height = turned ? paper.width : paper.height;
            std::vector<uint32_t> upright(paper.rgb.size());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    upright[static_cast<std::size_t>(y * width + x)] =
                        paper.rgb[static_cast<std::size_t>(
                            turned ? x * paper.width + (paper.width - 1 - y) : y * width + x)];
            const int x0 = (width - c.pictureWidth) / 2;
            int lastInk = -1;
            for (int y = 0; y < height; ++y)
                for (int x = x0; x < x0 + c.pictureWidth; ++x)
                    if (upright[static_cast<std::size_t>(y * width + x)] != 0xFFFFFF) lastInk = y;
            ASSERT_GE(lastInk, c.pictureRows);
            std::vector<uint32_t> picture;
            for (int y = lastInk - c.pictureRows + 1; y <= lastInk; ++y)
                picture.insert(picture.end(), upright.begin() + y * width + x0,
                               upright.begin() + y * width + x0 + c.pictureWidth);
            const std::set<uint32_t> used(picture.begin(), picture.end());
            EXPECT_TRUE(
                std::includes(tileColours.begin(), tileColours.end(), used.begin(), used.end()));
            EXPECT_GT(used.size(), 100u);
            if (c.ownSize) {
                EXPECT_TRUE(std::equal(picture.begin(), picture.end(),
                                       own.rgb.end() - static_cast<long>(picture.size())));
            } else {
                EXPECT_TRUE(
                    repeatsAlongEveryRow(picture, c.pictureWidth, 0, c.pictureWidth, c.pattern));
            }
            fs::remove("page.ps");
        }
}

// The sample pictures kept with the tests (tests/data/texture) are what the
// program makes of them now, dot for dot as libpng decodes them, at the
// same colour type and bit depth (the compressed bytes are the writer's
// to choose).
TEST_F(CommandLine, TheTextureSamplesAreWhatTheProgramMakes) {
    const std::string samples = MIRL_TEXTURE_SAMPLES;
    // The map here: the file field takes 60 characters, a checkout's path may be longer.
    fs::copy_file(samples + "/ring.png", "RING.PNG");
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"own-size.png", {}},
        {"vga256.png", {"--device", "VGA 256"}},
        {"vga16.png", {"--device", "VGA/EGA 16"}},
        {"mono.png", {"--device", "Mono Graphics"}},
    };
    for (const auto& [name, device] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::string> arguments{"plot",
                                           samples + "/ring.png",
                                           "--texture",
                                           samples + "/tile.png",
                                           "--pattern-width",
                                           "64",
                                           "--max-elevation",
                                           "16",
                                           "--seed",
                                           "3",
                                           "-o",
                                           "made.png"};
        arguments.insert(arguments.end(), device.begin(), device.end());
        const ProgramRun run = runMirl(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const Decoded made = decodePng("made.png");
        const Decoded sample = decodePng(samples + "/" + name);
        EXPECT_GT(made.width, 0);
        EXPECT_TRUE(made.width == sample.width && made.height == sample.height &&
                    made.rgb == sample.rgb && made.bitDepth == sample.bitDepth &&
                    made.colourType == sample.colourType)
            << "scripts/make_texture_samples.sh makes them again";
        fs::remove("made.png");
    }
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"plot", "--help"}, {"plot", "X.RAW", "--help"}}) {
        const ProgramRun run = runMirl(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("mirl plot FILE [OPTIONS]"), std::string::npos);
        // Every device and resolution by the name its menu shows.
        for (const DeviceEntry& row : DeviceTable) {
            EXPECT_NE(run.out.find(row.deviceName), std::string::npos) << row.deviceName;
            EXPECT_NE(run.out.find(row.resolutionName), std::string::npos) << row.resolutionName;
        }
    }
    const ProgramRun version = runMirl({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "mirl (Mirl Depthmaker) 1.0\n");
}

// "-" is standard input as FILE (a PNG, or an elevation file) and standard
// output for -o (a picture or a page), as is /dev/stdout: the same bytes as
// the files, nothing left in TMPDIR; --version after plot works too.
TEST_F(CommandLine, StandardInputAndOutputStandInForFiles) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    std::ofstream("FLAT.RAW", std::ios::binary)
        .write("\x04\x00\x02\x00\x01\x00\xff\x00\x01\x02\x03\x04\x05\x06\x07\x08", 16);
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "-o", "file.png"}).status, 0);
    ASSERT_EQ(runMirl({"plot", "FLAT.RAW", "-o", "flat.png"}).status, 0);
    ASSERT_EQ(
        runMirl({"plot", "MAP.PNG", "--device", "HP LaserJet/DeskJet", "-o", "page.prn"}).status,
        0);
    const std::string mirl = quoted(MIRL_PROGRAM);
    const std::string runs[][2] = {
        {mirl + " plot - -o - <MAP.PNG >piped.png", "file.png"},
        {"cat FLAT.RAW | " + mirl + " plot - -o/dev/stdout | cat >piped.png", "flat.png"},
        {mirl + " plot MAP.PNG --device 'HP LaserJet/DeskJet' -o - >piped.png", "page.prn"},
    };
    for (const auto& [command, expected] : runs) {
        SCOPED_TRACE(command);
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(readFile("piped.png") == readFile(expected));
    }
    const ProgramRun version = runMirl({"plot", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("mirl (Mirl Depthmaker) ", 0), 0u) << version.out;
}

// Standard input is copied a block at a time: zeros up to the largest
// elevation file (8 + 32767 x 32767 x 2 bytes) cost a block of memory and
// are refused only for what they hold; one byte more is refused as too
// large, in one line; nothing is left in TMPDIR either way.
TEST_F(CommandLine, StandardInputIsCopiedInBoundedMemoryAndRefusedPastTheLargestMap) {
    constexpr long long largestElevationInput = 8 + 32767LL * 32767 * 2;
    struct Case {
        long long bytes;
        std::string err;
    };
    const Case cases[] = {
        {largestElevationInput, "mirl: ERROR:  elevation file has no samples to plot\n"},
        {largestElevationInput + 1,
         "mirl: standard input is larger than the largest map that can be plotted "
         "(2147352586 bytes as an elevation file)\n"}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.bytes);
        long peakKilobytes = 0;
        const ProgramRun run = runShell("head -c " + std::to_string(item.bytes) + " /dev/zero | " +
                                            quoted(MIRL_PROGRAM) + " plot - -o out.png",
                                        &peakKilobytes);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, item.err);
        constexpr long mostKilobytes = 128 << 10; // the program and a block, far from 2 GB
        EXPECT_LT(peakKilobytes, mostKilobytes);
        EXPECT_FALSE(fs::exists("out.png"));
    }
}

// Text that cannot be written is a failure: --help and --version to a
// full disk say so in one line, status 1.
TEST_F(CommandLine, HelpOrVersionThatCannotBeWrittenIsStatusOne) {
    for (const char* arguments :
         {"--help", "--version", "plot --help", "plot --version", "reveal --help"}) {
        SCOPED_TRACE(arguments);
        const ProgramRun run =
            runShell(quoted(MIRL_PROGRAM) + " " + arguments + " >/dev/full </dev/null");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "mirl: cannot write standard output: No space left on device\n");
    }
}

// A texture that is a named pipe waits for its writer; a signal meanwhile
// ends the run as the signal does, 128 + its number, as a wait for
// standard input does.
TEST_F(CommandLine, ASignalWhileTheTextureIsOpenedEndsWithItsStatus) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    ASSERT_EQ(::mkfifo("texture.fifo", 0600), 0);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::execl(MIRL_PROGRAM, "mirl", "plot", "MAP.PNG", "--texture", "texture.fifo", "-o",
                    "out.png", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        // Waits until the program is in the open of the pipe (the system
        // call it is blocked in: openat).
        const std::string syscall = "/proc/" + std::to_string(child) + "/syscall";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            std::ifstream in(syscall);
            std::string number;
            in >> number;
            if (number == std::to_string(SYS_openat) || number == std::to_string(SYS_open)) break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never opened the texture";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(child, signal);
        int waited = 0;
        ASSERT_EQ(::waitpid(child, &waited, 0), child);
        ASSERT_TRUE(WIFEXITED(waited));
        EXPECT_EQ(WEXITSTATUS(waited), 128 + signal);
        EXPECT_FALSE(fs::exists("out.png"));
    }
    fs::remove("texture.fifo");
}

// Waits (without a fixed sleep: until it is there, or a deadline far past
// any machine's load) for the file `name`.
bool waitForFile(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!fs::exists(name)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A printer job whose port takes its page slowly until the file "gate"
// appears, started in the background: "started" appears once its port is
// open, "job.status" and "job.err" once it ended; its page goes to job.prn.
void startSlowPrinterJob(const std::string& map) {
    const std::string port =
        "|touch started; until [ -e gate ]; do dd bs=512 count=1 status=none >>job.prn || "
        "exit 1; sleep 0.02; done; exec cat >>job.prn";
    const std::string command = "(MIRL_LPT1=" + quoted(port) + " " + quoted(MIRL_PROGRAM) +
                                " plot " + quoted(map) +
                                " --device 'Generic Postscript' </dev/null >/dev/null 2>job.err;"
                                " echo $? >job.status.part && mv job.status.part job.status) &";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// A map whose PostScript page (1.6 MB) is far over what a pipe holds: its
// job is still sending while the port takes it slowly.
void writeBigMap(const std::string& name) {
    std::ofstream big(name, std::ios::binary);
    big.write("\x40\x06\xe8\x03\x01\x00\xff\x00", 8); // 1600 x 1000, 8-bit
    for (int i = 0; i < 1600 * 1000; ++i) big.put(static_cast<char>(i * 7 % 251));
}

// Runs beside each other in one folder: one refused once its printer is
// open (which abandons its own page) does not abandon the page another is
// sending; the page comes out whole, as it does alone.
TEST_F(CommandLine, TwoRunsInOneFolderCannotCancelEachOthersPage) {
    writeBigMap("BIG.RAW");
    ASSERT_EQ(
        runMirl({"plot", "BIG.RAW", "--device", "Generic Postscript", "-o", "alone.prn"}).status,
        0);
    startSlowPrinterJob("BIG.RAW");
    ASSERT_TRUE(waitForFile("started"));
    const ProgramRun refused = runMirl(
        {"plot", "BIG.RAW", "--device", "Generic Postscript", "--size", "900mm", "-o", "x.prn"});
    EXPECT_EQ(refused.status, 1);
    std::ofstream("gate").close();
    ASSERT_TRUE(waitForFile("job.status"));
    EXPECT_EQ(readText("job.status"), "0\n");
    EXPECT_EQ(readText("job.err"), "");
    EXPECT_TRUE(readFile("job.prn") == readFile("alone.prn")) << "the page did not come out whole";
    EXPECT_FALSE(fs::exists("bgican.$$$"));
}

// A page abandoned while it is sent (its cancel file appeared) is a
// failure: status 1 and one line, never a silent success without a page.
TEST_F(CommandLine, APageAbandonedWhileItIsSentIsStatusOneWithItsMessage) {
    writeBigMap("BIG.RAW");
    startSlowPrinterJob("BIG.RAW");
    ASSERT_TRUE(waitForFile("started"));
    // The cancel file wherever the run may look for it: its own folder, or
    // the current one.
    std::vector<fs::path> places{"."};
    for (const auto& entry : fs::directory_iterator(temporaryFolder))
        places.push_back(entry.path());
    for (const fs::path& place : places)
        std::ofstream(place / "bgican.$$$", std::ios::binary) << '\xFF';
    std::ofstream("gate").close();
    ASSERT_TRUE(waitForFile("job.status"));
    EXPECT_EQ(readText("job.status"), "1\n");
    EXPECT_EQ(readText("job.err"), "mirl: the page was abandoned: nothing was printed\n");
    fs::remove("bgican.$$$");
}

// Standard output closed early by its reader: a broken pipe, said of
// standard output, for the picture and for a printer's page.
TEST_F(CommandLine, StandardOutputClosedEarlyIsABrokenPipeOfStandardOutput) {
    {
        // Dots no encoder can pack: each output is well over what a pipe holds.
        std::ofstream noise("NOISE.RAW", std::ios::binary);
        noise.write("\xd0\x07\xe8\x03\x01\x00\xff\x00", 8); // 2000 x 1000
        uint32_t state = 1;
        for (int i = 0; i < 2000 * 1000; ++i) {
            state = state * 1103515245u + 12345u;
            noise.put(static_cast<char>(state >> 24));
        }
    }
    const std::string mirl = quoted(MIRL_PROGRAM);
    const std::pair<std::string, std::string> runs[] = {
        {"-o -", "mirl: cannot write standard output: Broken pipe\n"},
        {"--device 'Generic Postscript' -o -",
         "mirl: GRAPHICS ERROR: Graphics I/O error: standard output: Broken pipe\n"},
    };
    for (const auto& [options, said] : runs) {
        SCOPED_TRACE(options);
        const std::string command =
            mirl + " plot NOISE.RAW " + options + " 2>run.err </dev/null | head -c 10 >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(readText("run.err"), said);
    }
    fs::remove("run.err");
}

// PAPERSIZE naming no paper: one warning line, then the page on the paper
// the system falls back on.
TEST_F(CommandLine, AnUnknownPapersizeIsOneWarningThenTheFallBack) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    const std::vector<std::string> arguments = {
        "plot", "MAP.PNG", "--device", "HP LaserJet/DeskJet", "-o", "page.prn"};
    ASSERT_EQ(runMirl(arguments, "PAPERCONF=/nonexistent PAPERSIZE=letter").status, 0);
    const Bytes letter = readFile("page.prn");
    const ProgramRun run = runMirl(arguments, "PAPERCONF=/nonexistent PAPERSIZE=foolscap");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "mirl: PAPERSIZE 'foolscap' names no paper known here: the paper of "
                       "/etc/papersize, else letter\n");
    EXPECT_TRUE(readFile("page.prn") == letter);
}

// A picture wider than the LaserJet's logical page loses its outer
// columns (1/4" in from either edge of letter paper: 75 dots at 300 dpi),
// and mirl plot says so in one line, counting the lost columns that hold
// ink (the random strip's outermost may not); a picture inside it is not
// told of.
TEST_F(CommandLine, APictureWiderThanTheLaserJetsPrintableAreaIsToldOfItsLostColumns) {
    for (const int width : {2600, 2000}) {
        SCOPED_TRACE(width);
        std::ofstream map("WIDE.RAW", std::ios::binary);
        const int16_t header[4] = {static_cast<int16_t>(width), 4, 1, 255};
        map.write(reinterpret_cast<const char*>(header), sizeof header);
        for (int k = 0; k < width * 4; ++k) map.put(static_cast<char>(k * 7 % 256));
        map.close();
        const ProgramRun run = runMirl({"plot", "WIDE.RAW", "--device", "HP LaserJet/DeskJet",
                                        "--resolution", "300x300 dpi", "-o", "page.prn"},
                                       "PAPERSIZE=letter");
        EXPECT_EQ(run.status, 0);
        int left = 0, right = 0;
        const int read = std::sscanf(run.err.c_str(),
                                     "mirl: the picture is wider than the LaserJet's printable "
                                     "area: %d columns lost on the left, %d on the right\n",
                                     &left, &right);
        if (width < 2550 - 2 * 75) {
            EXPECT_EQ(run.err, "");
            continue;
        }
        ASSERT_EQ(read, 2) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_TRUE(left > 70 && left <= 75) << left;
        EXPECT_TRUE(right > 70 && right <= 75) << right;
    }
}

// Every printer prints from a quarter inch in from the sheet's edges: a
// picture wider than that loses its outer columns on each of them as on
// the LaserJet, the page holds no ink in the margins, and mirl plot says
// how many columns it lost on each side in one line; a picture inside the
// printable part is not told of.
TEST_F(CommandLine, APictureWiderThanAnyPrintersPrintableAreaLosesItsOuterColumnsAndIsToldOfThem) {
    struct Case {
        const char* device;
        const char* resolution;
        int dotsPerInch; // across
        int wide;        // wider than the letter sheet at that resolution
    };
    const Case cases[] = {
        {"Epson 9 pin", "60x72 dpi", 60, 600},
        {"HP PaintJet", "90x90 dpi", 90, 900},
        {"Epson 24 pin", "180x180 dpi", 180, 1700},
        {"Generic Postscript", "720x720 dpi", 720, 6400},
    };
    for (const Case& c : cases) {
        const int sheet = 85 * c.dotsPerInch / 10; // letter: 8.5"
        const int margin = (c.dotsPerInch + 3) / 4;
        for (const int width : {c.wide, sheet - 2 * margin - 8}) {
            SCOPED_TRACE(std::string(c.device) + " " + std::to_string(width));
            std::ofstream map("WIDE.RAW", std::ios::binary);
            const int16_t header[4] = {static_cast<int16_t>(width), 8, 1, 255};
            map.write(reinterpret_cast<const char*>(header), sizeof header);
            for (int k = 0; k < width * 8; ++k) map.put(static_cast<char>(k * 7 % 256));
            map.close();
            const ProgramRun run = runMirl({"plot", "WIDE.RAW", "--device", c.device,
                                            "--resolution", c.resolution, "-o", "page.prn"},
                                           "PAPERSIZE=letter");
            EXPECT_EQ(run.status, 0) << run.err;
            if (width < sheet) {
                EXPECT_EQ(run.err, "");
                continue;
            }
            int left = 0, right = 0;
            const std::string told = std::string("mirl: the picture is wider than the ") +
                                     c.device +
                                     "'s printable area: %d columns lost on the left, %d on the "
                                     "right\n";
            ASSERT_EQ(std::sscanf(run.err.c_str(), told.c_str(), &left, &right), 2) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            EXPECT_TRUE(left > margin - 8 && left <= margin) << left;
            EXPECT_TRUE(right > margin - 8 && right <= margin) << right;
            // The pages decoded: ink only inside the margins.
            const std::string page = readText("page.prn");
            printertest::Raster ink;
            if (std::string(c.device) == "Epson 9 pin")
                ink = printertest::decodeEscP(page, 72, 60).dots;
            else if (std::string(c.device) == "HP PaintJet")
                ink = printertest::readPaintJetPage(page).rgb;
            const uint32_t paper = std::string(c.device) == "HP PaintJet" ? 0xFFFFFF : 0;
            int first = ink.width, last = -1;
            for (int y = 0; y < ink.height; ++y)
                for (int x = 0; x < ink.width; ++x)
                    if (ink.at(x, y) != paper) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            if (ink.width > 0) {
                EXPECT_GE(first, margin);
                EXPECT_LT(last, sheet - margin);
                EXPECT_GT(last, sheet - margin - 8) << "the picture is not there";
            }
        }
    }
}

// A replaced -o file keeps its permission bits; a new one has a new
// file's.
// -o through a symbolic link writes the link's target, as a shell's
// redirection would: the link stays, the file it names is the new one (also
// a target not there yet, and a link to a link).
TEST_F(CommandLine, AnOutputThroughASymbolicLinkReplacesItsTarget) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    fs::create_directory("pictures");
    const std::vector<std::string> devices[] = {
        {}, {"--device", "VGA 256"}, {"--device", "Generic Postscript"}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.empty() ? "own size" : device[1]);
        std::ofstream("pictures/target") << "the old one";
        fs::create_symlink("pictures/target", "link.png");
        fs::create_symlink("link.png", "link2.png");
        fs::create_symlink("pictures/new", "dangling.png");
        for (const char* name : {"link2.png", "dangling.png"}) {
            std::vector<std::string> arguments{"plot", "MAP.PNG", "-o", name};
            arguments.insert(arguments.end(), device.begin(), device.end());
            ASSERT_EQ(runMirl(arguments).status, 0) << name;
        }
        EXPECT_TRUE(fs::is_symlink("link2.png") && fs::is_symlink("link.png") &&
                    fs::is_symlink("dangling.png"));
        EXPECT_NE(readText("pictures/target"), "the old one");
        EXPECT_EQ(readFile("pictures/target"), readFile("pictures/new"));
        EXPECT_GT(fs::file_size("pictures/target"), 100u);
        for (const char* name :
             {"link.png", "link2.png", "dangling.png", "pictures/target", "pictures/new"})
            fs::remove(name);
    }
}

TEST_F(CommandLine, AReplacedOutputKeepsItsPermissions) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    for (const std::vector<std::string>& target :
         {std::vector<std::string>{"-o", "kept.png"},
          {"--device", "Generic Postscript", "-o", "kept.ps"}}) {
        SCOPED_TRACE(target.back());
        std::ofstream(target.back()) << "before";
        fs::permissions(target.back(),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        std::vector<std::string> arguments = {"plot", "MAP.PNG"};
        arguments.insert(arguments.end(), target.begin(), target.end());
        const ProgramRun run = runMirl(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readText(target.back()), "before");
        EXPECT_EQ(fs::status(target.back()).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
}

TEST_F(CommandLine, AFailedPlotLeavesNoPartialFileAndTheOldOneAsItWas) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    Bytes truncated = pngfixture::encodePng(depthMap(64, 40));
    truncated.resize(truncated.size() - 30);
    std::ofstream("CUT.PNG", std::ios::binary)
        .write(reinterpret_cast<const char*>(truncated.data()),
               static_cast<std::streamsize>(truncated.size()));
    // Damaged below the 200 rows a 320 x 200 display shows: read to its end
    // all the same.
    Bytes tall = pngfixture::encodePng(depthMap(64, 400));
    tall.resize(tall.size() - 30);
    std::ofstream("TALL.PNG", std::ios::binary)
        .write(reinterpret_cast<const char*>(tall.data()),
               static_cast<std::streamsize>(tall.size()));
    std::ofstream("old.png") << "the picture from before";
    std::ofstream("old.ps") << "the page from before";
    const std::vector<std::vector<std::string>> failures = {
        {"plot", "CUT.PNG", "-o", "old.png"},
        {"plot", "TALL.PNG", "--device", "VGA 256", "--resolution", "320x200", "-o", "old.png"},
        {"plot", "CUT.PNG", "--device", "Generic Postscript", "-o", "old.ps"},
        {"plot", "MAP.PNG", "--device", "Generic Postscript", "--pattern-width", "9",
         "--max-elevation", "10", "-o", "old.ps"},
        {"plot", "MAP.PNG", "--device", "VGA 256", "--pattern-width", "9", "--max-elevation", "10",
         "-o", "old.png"},
    };
    for (const auto& arguments : failures) {
        SCOPED_TRACE(arguments[1] + " to " + arguments.back());
        EXPECT_EQ(runMirl(arguments).status, 1);
        EXPECT_EQ(readText("old.png"), "the picture from before");
        EXPECT_EQ(readText("old.ps"), "the page from before");
        for (const auto& entry : fs::directory_iterator("."))
            EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
                << "left " << entry.path();
    }
    // A page the port did not take: the printing command failed.
    const ProgramRun refused = runMirl({"plot", "MAP.PNG", "--device", "HP LaserJet/DeskJet"},
                                       "MIRL_LPT1='|cat >/dev/null; exit 3'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "mirl: GRAPHICS ERROR: Graphics I/O error: the command ended with status 3\n");
    // A port whose reader goes away, and one that takes nothing: the same
    // error (never SIGPIPE), and the port's command is ended. The page is
    // well over what a pipe holds.
    {
        std::ofstream big("BIG.RAW", std::ios::binary);
        big.write("\x40\x01\xc8\x00\x01\x00\xff\x00", 8);
        for (int i = 0; i < 320 * 200; ++i) big.put(static_cast<char>(i * 7 % 251));
    }
    // A command that fails at once: its status and its first line of error
    // output, however early it ended (a page larger than a pipe holds, or
    // one it holds), never the broken pipe its end gave the writes.
    for (const char* file : {"BIG.RAW", "MAP.PNG"})
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(file);
            const ProgramRun failed =
                runMirl({"plot", file, "--device", "Generic Postscript"},
                        "MIRL_LPT1='|echo \"lp: the printer is away\" >&2; echo more >&2; exit 4'");
            EXPECT_EQ(failed.status, 1);
            EXPECT_EQ(failed.err, "mirl: GRAPHICS ERROR: Graphics I/O error: the command ended "
                                  "with status 4: lp: the printer is away\n");
        }
    // The system's text, then why.
    const std::pair<const char*, const char*> stalls[] = {
        {"MIRL_LPT1='|head -c 10 >/dev/null'", "Broken pipe"},
        {"MIRL_LPT1='|echo $$ >command.pid; exec sleep 60'", "the port took nothing for 5 s"}};
    for (const auto& [port, why] : stalls) {
        SCOPED_TRACE(port);
        const ProgramRun stopped =
            runMirl({"plot", "BIG.RAW", "--device", "Generic Postscript"}, port);
        EXPECT_EQ(stopped.status, 1);
        EXPECT_EQ(stopped.err,
                  std::string("mirl: GRAPHICS ERROR: Graphics I/O error: ") + why + "\n");
    }
    for (const auto& [path, why] : {std::pair{"/dev/full", "No space left on device"},
                                    std::pair{"nodir/page.prn", "No such file or directory"}}) {
        const ProgramRun failed =
            runMirl({"plot", "MAP.PNG", "--device", "HP LaserJet/DeskJet", "-o", path});
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.err,
                  std::string("mirl: GRAPHICS ERROR: Graphics I/O error: ") + why + "\n");
    }
    EXPECT_NE(::kill(std::stoi(readText("command.pid")), 0), 0) << "the port's command lives on";
    fs::remove("command.pid");
    fs::remove("BIG.RAW");
    EXPECT_EQ(runMirl({"plot", "MAP.PNG", "-o", "old.png"}).status, 0);
    EXPECT_EQ(decodePng("old.png").width, 64);
}

// A picture is plotted from its decoder, converted into no file anywhere:
// `mirl plot` works in a folder it cannot write, TMPDIR stays empty, and a
// setup screen's "temp.raw" beside it is left as it was, whether the plot
// succeeds or fails. As root a mode does not stop a writer, so there the
// program runs as the user nobody.
TEST_F(CommandLine, APictureIsPlottedWithoutAConvertedFile) {
    const bool root = ::geteuid() == 0;
    const std::string asUser = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    fs::permissions(scratch.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(temporaryFolder, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory("pictures");
    fs::permissions("pictures", fs::perms::all);
    const Bytes setupScreensFile{8, 0, 4, 0, 1, 0, 255, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        bool readOnly;
        const char* file;
        int status;
        const char* said; // on a failure
    };
    const Case cases[] = {
        {"a folder nobody may write", true, "MAP.PNG", 0, ""},
        {"beside the setup screen's temp.raw", false, "MAP.PNG", 0, ""},
        {"a failed conversion beside it", false, "CUT.PNG", 1,
         "CUT.PNG is a damaged PNG (it cannot be decoded up to its first row), or larger than an "
         "elevation file holds"},
        {"a picture that is not there", true, "NONE.PNG", 1,
         "cannot read NONE.PNG: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.readOnly ? "read-only" : "writable";
        fs::create_directory(folder);
        pngfixture::writePng(folder + "/MAP.PNG", depthMap(64, 40));
        std::ofstream(folder + "/CUT.PNG") << "\x89PNG\r\n\x1a\nnothing more";
        std::ofstream(folder + "/temp.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(setupScreensFile.data()),
                   static_cast<std::streamsize>(setupScreensFile.size()));
        fs::permissions(folder, c.readOnly ? fs::perms::owner_read | fs::perms::owner_exec |
                                                 fs::perms::group_read | fs::perms::group_exec |
                                                 fs::perms::others_read | fs::perms::others_exec
                                           : fs::perms::all);
        const ProgramRun run = runMirl({"plot", c.file, "-o", "../pictures/out.png"},
                                       "TMPDIR=" + quoted(temporaryFolder) + " " + asUser, folder);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 0) {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(decodePng("pictures/out.png").width, 64);
        } else {
            EXPECT_EQ(run.err, std::string("mirl: ") + c.said + "\n");
            EXPECT_FALSE(fs::exists("pictures/out.png"));
        }
        EXPECT_TRUE(readFile(folder + "/temp.raw") == setupScreensFile) << "temp.raw was touched";
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"CUT.PNG", "MAP.PNG", "temp.raw"}));
        EXPECT_TRUE(fs::is_empty(temporaryFolder)) << "a file is left in TMPDIR";
        fs::permissions(folder, fs::perms::all);
        fs::remove_all(folder);
        fs::remove("pictures/out.png");
    }
}

// Every quit signal ends `mirl plot` as it ends the setup screen: at the
// next row or line, with status 128 + the signal, nothing in TMPDIR (and no
// temp.raw in the current directory), no temporary or partial output left
// beside the target, the target as it was and the port's command ended.
// The signal comes once the run has reached the stage the case names (a
// file it makes there has appeared, or it has the port open), or while the
// port takes nothing.

// Whether the process has a file of this name open.
bool hasOpen(pid_t process, const std::string& name) {
    std::error_code racing;
    const fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
    for (fs::directory_iterator entry(descriptors, racing), end; !racing && entry != end;
         entry.increment(racing))
        if (fs::read_symlink(entry->path(), racing).filename() == name) return true;
    return false;
}

// Whether the pipe behind this descriptor is full: a write that does not
// fit leaves at most the end of its last page free.
bool pipeFull(int descriptor) {
    int queued = 0;
    const int capacity = ::fcntl(descriptor, F_GETPIPE_SZ);
    return capacity > 0 && ::ioctl(descriptor, FIONREAD, &queued) == 0 && queued > capacity - 4096;
}

// Whether the port of the case, a fifo held open by `fifoReader` or the
// pipe into the command that wrote its process number to "command.pid",
// has filled.
bool portFull(const std::string& port, int fifoReader) {
    if (port == "stuck.fifo") return pipeFull(fifoReader);
    std::error_code racing;
    if (!fs::exists("command.pid", racing)) return false;
    const std::string pid = readText("command.pid");
    if (pid.empty() || pid.back() != '\n') return false; // not written whole yet
    const int input =
        ::open(("/proc/" + pid.substr(0, pid.size() - 1) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK);
    if (input < 0) return false;
    const bool full = pipeFull(input);
    ::close(input);
    return full;
}

TEST_F(CommandLine, EveryQuitSignalEndsAPlotWithNothingLeftAndTheTargetAsItWas) {
    pngfixture::writePng("BIG.PNG", depthMap(2048, 1536));
    std::ofstream("old.png") << "the picture from before";
    std::ofstream("old.ps") << "the page from before";
    ASSERT_EQ(::mkfifo("stuck.fifo", 0600), 0);
    // Held open for reading and never read: the port fills and waits.
    const int stuckReader = ::open("stuck.fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(stuckReader, 0);
    struct Case {
        const char* name;
        int signalNumber;
        std::vector<std::string> arguments;
        std::string port;      // MIRL_LPT1
        std::string waitedFor; // the signal comes once a file of this prefix is there
    };
    const std::string portOpen = ""; // waitedFor: once the run has the port open
    const std::vector<Case> cases = {
        {"while the picture is drawn and written",
         SIGTERM,
         {"plot", "BIG.PNG", "-o", "old.png"},
         "",
         ".mirl-png-"},
        {"during the plot into a file job",
         SIGINT,
         {"plot", "BIG.PNG", "--device", "Generic Postscript", "-o", "old.ps"},
         "",
         ".lpt1-job-"},
        {"while a command port takes nothing",
         SIGHUP,
         {"plot", "BIG.PNG", "--device", "Generic Postscript"},
         "|echo $$ >command.pid; exec sleep 60",
         "command.pid"},
        {"while a pipe nobody reads is full",
         SIGQUIT,
         {"plot", "BIG.PNG", "--device", "Generic Postscript"},
         "stuck.fifo",
         portOpen},
        {"a signal of the rest", SIGUSR1, {"plot", "BIG.PNG", "-o", "old.png"}, "", ".mirl-png-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run quicker than the look for its stage (a busy machine can
        // leave the test unscheduled for the whole of a short plot) is made
        // again: the signal must come while the stage is there.
        constexpr int mostTries = 5;
        for (int tries = 1;; ++tries) {
            const pid_t run = ::fork();
            ASSERT_GE(run, 0);
            if (run == 0) {
                const int none = ::open("/dev/null", O_RDWR);
                ::dup2(none, STDIN_FILENO);
                ::dup2(none, STDOUT_FILENO);
                ::dup2(none, STDERR_FILENO);
                if (!c.port.empty()) ::setenv("MIRL_LPT1", c.port.c_str(), 1);
                std::vector<char*> argv{const_cast<char*>(MIRL_PROGRAM)};
                for (const std::string& argument : c.arguments)
                    argv.push_back(const_cast<char*>(argument.c_str()));
                argv.push_back(nullptr);
                ::execv(MIRL_PROGRAM, argv.data());
                std::_Exit(127);
            }
            using namespace std::chrono_literals;
            const auto deadline = loadScaledDeadline(20s);
            int status = 0;
            bool ended = false;
            bool sent = false;
            while (!ended && std::chrono::steady_clock::now() < deadline) {
                // A port that takes nothing is let fill first.
                const bool reached = (c.waitedFor == portOpen ? hasOpen(run, c.port)
                                                              : anyFileStartingWith(c.waitedFor)) &&
                                     (c.port.empty() || portFull(c.port, stuckReader));
                if (!sent && reached) {
                    ::kill(run, c.signalNumber);
                    sent = true;
                }
                ended = ::waitpid(run, &status, WNOHANG) == run;
                if (!ended) std::this_thread::sleep_for(1ms);
            }
            if (!ended) {
                ::kill(run, SIGKILL);
                ::waitpid(run, &status, 0);
            }
            if (!sent && ended && tries < mostTries && WIFEXITED(status) &&
                WEXITSTATUS(status) == 0) {
                fs::remove("old.png");
                std::ofstream("old.png") << "the picture from before";
                continue;
            }
            EXPECT_TRUE(sent) << "the run ended before its stage was seen";
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signalNumber);
            EXPECT_FALSE(fs::exists("temp.raw"));
            EXPECT_EQ(readText("old.png"), "the picture from before");
            EXPECT_EQ(readText("old.ps"), "the page from before");
            EXPECT_FALSE(fs::exists("LPT1.PRN"));
            EXPECT_FALSE(anyFileStartingWith(".")) << "a temporary file is left";
            EXPECT_TRUE(fs::is_empty(temporaryFolder)) << "a file is left in TMPDIR";
            if (fs::exists("command.pid")) {
                const pid_t command = std::stoi(readText("command.pid"));
                EXPECT_NE(::kill(command, 0), 0) << "the port's command lives on";
                fs::remove("command.pid");
            }
            break;
        }
    }
    ::close(stuckReader);
}

// A plateau on a flat background: what any stereogram of it holds is
// plain to see.
pngfixture::PngPicture plateauMap(int width, int height) {
    std::vector<unsigned> values;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool plateau =
                x >= width / 3 && x < 2 * width / 3 && y >= height / 3 && y < 2 * height / 3;
            values.push_back(plateau ? 255u : 0u);
        }
    return {width, height, PNG_COLOR_TYPE_GRAY, 8, false, values};
}

TEST_F(CommandLine, SymmetricDrawsOnEveryDeviceAndClassicStaysTheDefault) {
    pngfixture::writePng("MAP.PNG", depthMap(160, 90));
    struct Device {
        const char* name;
        const char* output;
    };
    const Device devices[] = {
        {"Epson 9 pin", "page.prn"},
        {"Epson 24 pin", "page.prn"},
        {"HP LaserJet/DeskJet", "page.prn"},
        {"HP PaintJet", "page.prn"},
        {"Generic Postscript", "page.ps"},
        {"VGA 256", "frame.png"},
        {"VGA/EGA 16", "frame.png"},
        {"Mono Graphics", "frame.png"},
        {nullptr, "own.png"},
    };
    ::setenv("PAPERSIZE", "a4", 1);
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name ? device.name : "own size");
        std::vector<std::string> arguments{"plot", "MAP.PNG", "--seed", "3", "-o", device.output};
        if (device.name) arguments.insert(arguments.end(), {"--device", device.name});
        auto with = [&](const char* algorithm) {
            std::vector<std::string> all = arguments;
            if (algorithm) all.insert(all.end(), {"--algorithm", algorithm});
            const ProgramRun run = runMirl(all);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            return readFile(device.output);
        };
        const Bytes plain = with(nullptr);
        ASSERT_GT(plain.size(), 50u);
        EXPECT_TRUE(with("classic") == plain) << "classic is not the default";
        const Bytes symmetric = with("symmetric");
        EXPECT_GT(symmetric.size(), 50u);
        EXPECT_FALSE(symmetric == plain) << "the symmetric picture is the classic one";
    }
}

// The grey levels of a revealed depth picture inside and outside the
// plateau (its middle third), away from the edges where no pair fits.
struct PlateauGreys {
    double inside = 0, outside = 0;
};
PlateauGreys plateauGreys(const Decoded& depth, int top) {
    double in = 0, out = 0;
    int ins = 0, outs = 0;
    const int height = depth.height - top;
    for (int y = top + height / 10; y < depth.height - height / 10; ++y)
        for (int x = depth.width / 5; x < depth.width * 4 / 5; ++x) {
            const int grey =
                static_cast<int>(depth.rgb[static_cast<std::size_t>(y) * depth.width + x] & 0xFF);
            const int my = y - top;
            const bool plateau = x >= depth.width / 3 + 8 && x < 2 * depth.width / 3 - 8 &&
                                 my >= height / 3 + 4 && my < 2 * height / 3 - 4;
            const bool background = x < depth.width / 3 - 8 || x >= 2 * depth.width / 3 + 8 ||
                                    my < height / 3 - 4 || my >= 2 * height / 3 + 4;
            if (plateau) in += grey, ++ins;
            if (background) out += grey, ++outs;
        }
    return {ins ? in / ins : 0, outs ? out / outs : 0};
}

TEST_F(CommandLine, RevealShowsTheDepthOfTheSymmetricAndTheClassicPictures) {
    pngfixture::writePng("MAP.PNG", plateauMap(400, 240));
    for (const char* algorithm : {"symmetric", "classic"}) {
        SCOPED_TRACE(algorithm);
        ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--pattern-width", "64", "--max-elevation", "16",
                           "--colors", "16", "--algorithm", algorithm, "-o", "own.png"})
                      .status,
                  0);
        for (const std::vector<std::string>& width :
             {std::vector<std::string>{}, {"--pattern-width", "64"}}) {
            std::vector<std::string> arguments{"reveal", "own.png", "-o", "depth.png"};
            arguments.insert(arguments.end(), width.begin(), width.end());
            const ProgramRun run = runMirl(arguments);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "");
            const Decoded picture = decodePng("own.png");
            const Decoded depth = decodePng("depth.png");
            ASSERT_EQ(depth.width, picture.width);
            ASSERT_EQ(depth.height, picture.height);
            for (uint32_t dot : depth.rgb)
                ASSERT_TRUE((dot & 0xFF) * 0x010101u == dot) << "not grey: " << std::hex << dot;
            // The own-size picture's rows start below the bars' band (4h, h = 2).
            const PlateauGreys greys = plateauGreys(depth, 8);
            EXPECT_GT(greys.inside, 230) << "the plateau is the nearest";
            EXPECT_LT(greys.outside, 30) << "the background is the farthest";
        }
    }
}

// A picture plotted --cross-eyed holds its depth inside out for the
// wall-eyed reading: reveal --cross-eyed shows the map's own depth again.
TEST_F(CommandLine, RevealCrossEyedShowsTheDepthOfACrossEyedPicture) {
    pngfixture::writePng("MAP.PNG", plateauMap(400, 240));
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--pattern-width", "64", "--max-elevation", "16",
                       "--colors", "16", "--cross-eyed", "-o", "own.png"})
                  .status,
              0);
    for (const std::vector<std::string>& width :
         {std::vector<std::string>{}, {"--pattern-width", "64"}}) {
        std::vector<std::string> arguments{"reveal", "own.png", "--cross-eyed", "-o", "depth.png"};
        arguments.insert(arguments.end(), width.begin(), width.end());
        ASSERT_EQ(runMirl(arguments).status, 0);
        const PlateauGreys crossed = plateauGreys(decodePng("depth.png"), 8);
        EXPECT_GT(crossed.inside, 200) << "the plateau is the nearest";
        EXPECT_LT(crossed.outside, 30) << "the background is the farthest";
    }
    ASSERT_EQ(runMirl({"reveal", "own.png", "-o", "depth.png"}).status, 0);
    const PlateauGreys wallEyed = plateauGreys(decodePng("depth.png"), 8);
    EXPECT_LT(wallEyed.inside, 30) << "read wall-eyed, the plateau is a hollow";
}

// The depth picture to a pipe whose reader is gone: one line and status 1,
// as a plot's, not a death by SIGPIPE.
TEST_F(CommandLine, RevealToAPipeClosedEarlyIsOneLineAndStatusOne) {
    pngfixture::writePng("MAP.PNG", plateauMap(400, 240));
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--pattern-width", "64", "--max-elevation", "16",
                       "--colors", "16", "-o", "own.png"})
                  .status,
              0);
    const ProgramRun run = runIntoClosedPipe({"reveal", "own.png", "-o", "-"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "mirl: cannot write standard output: Broken pipe\n");
}

// A textured picture in the tile's own colours, with either synthesis,
// reveals its depth as plainly as random dots do.
TEST_F(CommandLine, RevealShowsTheDepthOfTexturedPictures) {
    pngfixture::writePng("MAP.PNG", plateauMap(400, 240));
    pngfixture::writePng("TILE.PNG", colourTile());
    for (const char* algorithm : {"symmetric", "classic"}) {
        SCOPED_TRACE(algorithm);
        ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--texture", "TILE.PNG", "--pattern-width", "64",
                           "--max-elevation", "16", "--algorithm", algorithm, "-o", "own.png"})
                      .status,
                  0);
        const ProgramRun run = runMirl({"reveal", "own.png", "-o", "depth.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        const Decoded depth = decodePng("depth.png");
        ASSERT_EQ(depth.width, 400);
        const PlateauGreys greys = plateauGreys(depth, 8);
        EXPECT_GT(greys.inside, 230) << "the plateau is the nearest";
        EXPECT_LT(greys.outside, 30) << "the background is the farthest";
    }
}

// A dome plotted in 2, 4, 16 and 256 colours and revealed: the depth is a
// dome in every one of them (not rings of unmatched black), following the
// map as closely as the two-colour picture's does.
TEST_F(CommandLine, RevealShowsADomeInEveryNumberOfColours) {
    constexpr int width = 400, height = 240, radius = 110;
    std::vector<unsigned> dome;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double r = std::hypot(x - width / 2, y - height / 2);
            dome.push_back(r < radius ? static_cast<unsigned>(std::lround(
                                            std::sqrt(radius * radius - r * r) / radius * 255))
                                      : 0u);
        }
    pngfixture::writePng("DOME.PNG", {width, height, PNG_COLOR_TYPE_GRAY, 8, false, dome});
    double twoColours = 0;
    for (const char* colours : {"2", "4", "16", "256"}) {
        SCOPED_TRACE(std::string(colours) + " colours");
        ASSERT_EQ(runMirl({"plot", "DOME.PNG", "--pattern-width", "64", "--max-elevation", "16",
                           "--colors", colours, "--algorithm", "symmetric", "-o", "own.png"})
                      .status,
                  0);
        const ProgramRun run = runMirl({"reveal", "own.png", "-o", "depth.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        // The greys against the map, unmatched dots at the black they show,
        // inside the margins where the pairs fit (the rows start below the
        // bars' band, 4h with h = 2).
        const Decoded depth = decodePng("depth.png");
        double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int y = 4; y < height - 4; ++y)
            for (int x = 40; x < width - 40; ++x) {
                const double a = dome[static_cast<std::size_t>(y) * width + x];
                const double b = depth.rgb[static_cast<std::size_t>(y + 8) * width + x] & 0xFF;
                ++n, sx += a, sy += b, sxx += a * a, syy += b * b, sxy += a * b;
            }
        const double r = (sxy / n - sx / n * sy / n) /
                         std::sqrt((sxx / n - sx / n * sx / n) * (syy / n - sy / n * sy / n));
        if (twoColours == 0) twoColours = r;
        EXPECT_GE(r, 0.9);
        EXPECT_GE(r, twoColours - 0.02);
    }
}

// The mask: white where nothing matched (the margins where no pair fits the
// picture), black where a depth was found (the plateau and the background);
// the depth picture is black in both the margins and the background.
TEST_F(CommandLine, RevealMasksThePixelsThatMatchedNothing) {
    pngfixture::writePng("MAP.PNG", plateauMap(400, 240));
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--pattern-width", "64", "--max-elevation", "16",
                       "--colors", "16", "--algorithm", "symmetric", "-o", "own.png"})
                  .status,
              0);
    const ProgramRun run = runMirl({"reveal", "own.png", "-o", "depth.png", "--mask", "mask.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Decoded depth = decodePng("depth.png");
    const Decoded mask = decodePng("mask.png");
    ASSERT_EQ(mask.width, depth.width);
    ASSERT_EQ(mask.height, depth.height);
    double margin = 0, marginWhite = 0, middle = 0, middleBlack = 0, marginDark = 0;
    for (int y = 8 + 4; y < mask.height - 4; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * mask.width + x;
            const uint32_t dot = mask.rgb[at];
            ASSERT_TRUE(dot == 0 || dot == 0xFFFFFF) << std::hex << dot;
            if (x < 24 || x >= mask.width - 24) {
                ++margin, marginWhite += dot == 0xFFFFFF;
                marginDark += (depth.rgb[at] & 0xFF) == 0;
            } else if (x >= 48 && x < mask.width - 48) {
                ++middle, middleBlack += dot == 0;
            }
        }
    EXPECT_GT(marginWhite / margin, 0.95) << "the margins matched nothing";
    EXPECT_GT(marginDark / margin, 0.95) << "and are black in the depth picture";
    EXPECT_GT(middleBlack / middle, 0.95) << "the middle's depth was found";
}

// "-" is standard input as the picture and standard output as -o, as for
// mirl plot; the copy of standard input is not left behind (TearDown).
TEST_F(CommandLine, RevealReadsStandardInputAndWritesStandardOutput) {
    pngfixture::writePng("MAP.PNG", plateauMap(200, 100));
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--algorithm", "symmetric", "-o", "own.png"}).status, 0);
    ASSERT_EQ(runMirl({"reveal", "own.png", "-o", "depth.png"}).status, 0);
    const std::string mirl = quoted(MIRL_PROGRAM);
    ASSERT_EQ(std::system((mirl + " reveal - -o - <own.png >piped.png").c_str()), 0);
    EXPECT_TRUE(readFile("piped.png") == readFile("depth.png"));
    ASSERT_EQ(std::system(("cat own.png | " + mirl + " reveal - -o piped.png").c_str()), 0);
    EXPECT_TRUE(readFile("piped.png") == readFile("depth.png"));
}

TEST_F(CommandLine, RevealSaysWhyInOneLineWithItsStatus) {
    pngfixture::writePng("MAP.PNG", plateauMap(200, 100));
    ASSERT_EQ(runMirl({"plot", "MAP.PNG", "--algorithm", "symmetric", "-o", "own.png"}).status, 0);
    // Half of it at separation 40 and half at 80: either could be the
    // background's repeat (the other its half or twice it).
    std::vector<unsigned> halves;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x) halves.push_back(x < 200 ? 255u : 0u);
    pngfixture::writePng("HALVES.PNG", {400, 100, PNG_COLOR_TYPE_GRAY, 8, false, halves});
    ASSERT_EQ(runMirl({"plot", "HALVES.PNG", "--pattern-width", "80", "--max-elevation", "40",
                       "--colors", "16", "--algorithm", "symmetric", "-o", "halves.png"})
                  .status,
              0);
    ASSERT_EQ(runMirl({"reveal", "halves.png", "--pattern-width", "80", "-o", "depth.png"}).status,
              0)
        << "named, its repeat reveals";
    std::ofstream("BAD.PNG") << "\x89PNG\r\n\x1a\nnothing more";
    std::ofstream("TEXT.PNG") << "no picture";
    const UsageCase cases[] = {
        {{"reveal"}, 2, "reveal wants a PICTURE"},
        {{"reveal", "own.png"}, 2, "reveal wants -o DEPTH.png"},
        {{"reveal", "own.png", "-o"}, 2, "-o wants a value"},
        {{"reveal", "own.png", "other.png", "-o", "x.png"}, 2, "one too many"},
        {{"reveal", "own.png", "--pattern-width", "8001", "-o", "x.png"},
         2,
         "--pattern-width wants a number from 0 to 8000, not '8001'"},
        {{"reveal", "own.png", "--depth", "-o", "x.png"}, 2, "unknown option '--depth'"},
        {{"reveal", "NONE.PNG", "-o", "x.png"}, 1, "cannot read NONE.PNG"},
        {{"reveal", "TEXT.PNG", "-o", "x.png"}, 1, "TEXT.PNG is not a PNG picture"},
        {{"reveal", "BAD.PNG", "-o", "x.png"}, 1, "BAD.PNG: "},
        {{"reveal", "MAP.PNG", "-o", "x.png"}, 1, "no repeating pattern found in MAP.PNG"},
        {{"reveal", "MAP.PNG", "--pattern-width", "40", "-o", "x.png"},
         1,
         "no depth found in MAP.PNG at a repeat of 40 dots (is it a stereogram?)"},
        {{"reveal", "own.png", "-o", "nodir/x.png"}, 1, "cannot write nodir/x.png"},
        {{"reveal", "own.png", "-o", "depth.png", "--mask", "nodir/x.png"},
         1,
         "cannot write nodir/x.png"},
        {{"reveal", "halves.png", "-o", "x.png", "--mask", "x.png"},
         1,
         "the repeat of halves.png is uncertain (80 or 40 dots): name it with --pattern-width"},
        {{"reveal", "own.png", "-o", "x.pgm"},
         2,
         "the depth picture is a PNG: -o NAME.png (or - for standard output)"},
        {{"reveal", "-", "-o", "x.png"}, 1, "standard input is not a PNG picture"},
    };
    expectEachSaysWhy(cases);
    const ProgramRun help = runMirl({"reveal", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("mirl reveal PICTURE.png -o DEPTH.png"), std::string::npos);
    EXPECT_NE(help.out.find("--mask"), std::string::npos);
    EXPECT_NE(runMirl({"--help"}).out.find("mirl reveal"), std::string::npos);
}

} // namespace
