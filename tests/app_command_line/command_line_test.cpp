// `mirl plot` run as the real program in a scratch directory: its usage
// errors and exit statuses, no partial output after a failure, and its
// pages and pictures against the setup screen's for the same file,
// settings, seed and device (the setup screen driven here by scripted keys
// on the headless console, its printer port a file, its display in memory).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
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
#include "devices/device_table.h"
#include "engine/engine_state.h"
#include "platform/graphics.h"
#include "support/headless.h"
#include "support/png_fixture.h"
#include "support/printer_drivers.h"
#include "support/scratch_directory.h"
#include "tui/keyboard.h"
#include "tui/tui_state.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& name) {
    const Bytes bytes = readFile(name);
    return std::string(bytes.begin(), bytes.end());
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The program with these arguments in the current directory (or in
// `directory`), standard input from /dev/null, both outputs to files in the
// current directory (no terminal anywhere).
ProgramRun runMirl(const std::vector<std::string>& arguments, const std::string& environment = "",
                   const std::string& directory = ".") {
    const std::string here = fs::current_path().string();
    std::string command =
        "cd " + quoted(directory) + " && " + environment + " " + quoted(MIRL_PROGRAM);
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " </dev/null >" + quoted(here + "/run.out") + " 2>" + quoted(here + "/run.err");
    const int waited = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    run.out = readText("run.out");
    run.err = readText("run.err");
    fs::remove("run.out");
    fs::remove("run.err");
    return run;
}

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

// Every run's TMPDIR is a folder of the scratch directory, empty again
// after each test: a converted picture goes there and nowhere else, and is
// gone at the end whatever the way out.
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
    // 1024 wide: the bars are h = 5 dots either side, so the picture is
    // 600 + 4h - 1 = 619 tall, and its rows are those the 1024x768 display
    // shows from (768 - 600) / 2 - (619 - 600) / 2 = 75 rows further down.
    pngfixture::writePng("WIDE.PNG", depthMap(1024, 600));
    const ProgramRun own = runMirl({"plot", "WIDE.PNG", "--seed", "4", "-o", "own.png"});
    ASSERT_EQ(own.status, 0) << own.err;
    const ProgramRun display = runMirl({"plot", "WIDE.PNG", "--seed", "4", "--device", "vga 256",
                                        "--resolution", "SVGA 1024X768", "-o", "display.png"});
    ASSERT_EQ(display.status, 0) << display.err;
    const Decoded picture = decodePng("own.png");
    const Decoded screen = decodePng("display.png");
    ASSERT_EQ(picture.width, 1024);
    ASSERT_EQ(picture.height, 619);
    ASSERT_EQ(screen.height, 768);
    EXPECT_TRUE(std::equal(picture.rgb.begin(), picture.rgb.end(), screen.rgb.begin() + 75 * 1024))
        << "the own-size picture is not the display's rows 75 to 693";
    // Two colours: black and white, one bit a dot.
    EXPECT_EQ(std::set<uint32_t>(picture.rgb.begin(), picture.rgb.end()),
              (std::set<uint32_t>{0x000000, 0xFFFFFF}));
    EXPECT_EQ(picture.bitDepth, 1);
}

struct UsageCase {
    std::vector<std::string> arguments;
    int status;
    std::string said; // part of the one line on standard error
};

TEST_F(CommandLine, UsageErrorsAndFailedPlotsSayWhyInOneLineWithTheirStatus) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    std::ofstream("BAD.PNG") << "\x89PNG\r\n\x1a\nnothing more";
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
        {{"plot", std::string(61, 'A'), "-o", "x.png"}, 2, "longer than the file field's 60"},
        {{"plot", "NONE.PNG", "-o", "x.png"},
         1,
         "ERROR:  unable to open NONE.PNG (or create temp file)"},
        {{"plot", "BAD.PNG", "-o", "x.png"},
         1,
         "ERROR:  unable to open BAD.PNG (or create temp file)"},
        // Longer than the message line: told whole all the same.
        {{"plot", std::string(56, 'N') + ".PNG", "-o", "x.png"},
         1,
         "ERROR:  unable to open " + std::string(56, 'N') + ".PNG (or create temp file)"},
        {{"plot", "MAP.PNG", "--pattern-width", "10", "--max-elevation", "11", "-o", "x.png"},
         1,
         "Maximum elevation cannot be greater than pattern width"},
        {{"plot", "MAP.PNG", "-o", "nodir/x.png"}, 1, "cannot write nodir/x.png"},
        {{"plot", "MAP.PNG", "--device", "generic postscript", "-o", "nodir/page.ps"},
         1,
         "GRAPHICS ERROR: "},
    };
    for (const UsageCase& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " " + argument;
        SCOPED_TRACE("mirl" + shown);
        const ProgramRun run = runMirl(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
        EXPECT_EQ(run.err.rfind("mirl: ", 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists("x.png"));
        EXPECT_FALSE(fs::exists("temp.raw"));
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

TEST_F(CommandLine, AFailedPlotLeavesNoPartialFileAndTheOldOneAsItWas) {
    pngfixture::writePng("MAP.PNG", depthMap(64, 40));
    Bytes truncated = pngfixture::encodePng(depthMap(64, 40));
    truncated.resize(truncated.size() - 30);
    std::ofstream("CUT.PNG", std::ios::binary)
        .write(reinterpret_cast<const char*>(truncated.data()),
               static_cast<std::streamsize>(truncated.size()));
    std::ofstream("old.png") << "the picture from before";
    std::ofstream("old.ps") << "the page from before";
    const std::vector<std::vector<std::string>> failures = {
        {"plot", "CUT.PNG", "-o", "old.png"},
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
    EXPECT_EQ(refused.err, "mirl: GRAPHICS ERROR: Graphics I/O error\n");
    // A port whose reader goes away, and one that takes nothing: the same
    // error (never SIGPIPE), and the port's command is ended. The page is
    // well over what a pipe holds.
    {
        std::ofstream big("BIG.RAW", std::ios::binary);
        big.write("\x40\x01\xc8\x00\x01\x00\xff\x00", 8);
        for (int i = 0; i < 320 * 200; ++i) big.put(static_cast<char>(i * 7 % 251));
    }
    for (const char* port : {"MIRL_LPT1='|head -c 10 >/dev/null'",
                             "MIRL_LPT1='|echo $$ >command.pid; exec sleep 60'"}) {
        SCOPED_TRACE(port);
        const ProgramRun stopped =
            runMirl({"plot", "BIG.RAW", "--device", "Generic Postscript"}, port);
        EXPECT_EQ(stopped.status, 1);
        EXPECT_EQ(stopped.err, "mirl: GRAPHICS ERROR: Graphics I/O error\n");
    }
    EXPECT_NE(::kill(std::stoi(readText("command.pid")), 0), 0) << "the port's command lives on";
    fs::remove("command.pid");
    fs::remove("BIG.RAW");
    EXPECT_EQ(runMirl({"plot", "MAP.PNG", "-o", "old.png"}).status, 0);
    EXPECT_EQ(decodePng("old.png").width, 64);
}

// A picture is converted in TMPDIR only: `mirl plot` works in a folder it
// cannot write, and a setup screen's "temp.raw" beside it is left as it was,
// whether the plot succeeds or fails. As root a mode does not stop a
// writer, so there the program runs as the user nobody.
TEST_F(CommandLine, APictureIsConvertedOutsideTheCurrentDirectory) {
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
    };
    const Case cases[] = {
        {"a folder nobody may write", true, "MAP.PNG", 0},
        {"beside the setup screen's temp.raw", false, "MAP.PNG", 0},
        {"a failed conversion beside it", false, "CUT.PNG", 1},
        {"a picture that is not there", true, "NONE.PNG", 1},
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
            EXPECT_EQ(run.err, std::string("mirl: ERROR:  unable to open ") + c.file +
                                   " (or create temp file)\n");
            EXPECT_FALSE(fs::exists("pictures/out.png"));
        }
        EXPECT_TRUE(readFile(folder + "/temp.raw") == setupScreensFile) << "temp.raw was touched";
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"CUT.PNG", "MAP.PNG", "temp.raw"}));
        EXPECT_TRUE(fs::is_empty(temporaryFolder)) << "the conversion is left in TMPDIR";
        fs::permissions(folder, fs::perms::all);
        fs::remove_all(folder);
        fs::remove("pictures/out.png");
    }
}

// Every quit signal ends `mirl plot` as it ends the setup screen: at the
// next row or line, with status 128 + the signal, the converted picture
// and its folder removed from TMPDIR (and none in the current directory),
// no temporary or partial output left beside the target, the target as it
// was and the port's command ended. The signal comes once the run has
// reached the stage the case names (a file it makes there has appeared), or
// while the port takes nothing.
bool anyFileStartingWith(const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    return false;
}

// A converted picture in a folder of its own under `folder`, while the run
// may be making or removing it.
bool conversionUnder(const std::string& folder) {
    std::error_code racing;
    for (fs::directory_iterator entry(folder, racing), end; !racing && entry != end;
         entry.increment(racing))
        if (fs::exists(entry->path() / "temp.raw", racing)) return true;
    return false;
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
    const std::string converting = ""; // waitedFor: once the picture's conversion has begun
    const std::vector<Case> cases = {
        {"during the import", SIGTERM, {"plot", "BIG.PNG", "-o", "old.png"}, "", converting},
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
         converting},
        {"a signal of the rest", SIGUSR1, {"plot", "BIG.PNG", "-o", "old.png"}, "", converting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        bool ended = false;
        bool sent = false;
        while (!ended && std::chrono::steady_clock::now() - start < 20s) {
            const bool reached = c.waitedFor == converting ? conversionUnder(temporaryFolder)
                                                           : anyFileStartingWith(c.waitedFor);
            if (!sent && reached) {
                // A port that takes nothing: let it fill first.
                if (!c.port.empty()) std::this_thread::sleep_for(300ms);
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
        EXPECT_TRUE(sent) << "the run ended before its stage was seen";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signalNumber);
        EXPECT_FALSE(fs::exists("temp.raw"));
        EXPECT_EQ(readText("old.png"), "the picture from before");
        EXPECT_EQ(readText("old.ps"), "the page from before");
        EXPECT_FALSE(fs::exists("LPT1.PRN"));
        EXPECT_FALSE(anyFileStartingWith(".")) << "a temporary file is left";
        EXPECT_TRUE(fs::is_empty(temporaryFolder)) << "the conversion is left in TMPDIR";
        if (fs::exists("command.pid")) {
            const pid_t command = std::stoi(readText("command.pid"));
            EXPECT_NE(::kill(command, 0), 0) << "the port's command lives on";
            fs::remove("command.pid");
        }
    }
    ::close(stuckReader);
}

} // namespace
