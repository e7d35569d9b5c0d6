// The whole setup screen on the headless console and the in-memory display:
// scripted keys from start-up to Esc, fixtures in a scratch directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/plot_run.h"
#include "app/setup_screen.h"
#include "engine/engine_state.h"
#include "platform/graphics/display_window.h"
#include "support/headless.h"
#include "support/png_fixture.h"
#include "support/scratch_directory.h"
#include "support/screen_spy.h"
#include "tui/keyboard.h"
#include "tui/tui_state.h"

namespace fs = std::filesystem;

namespace {

void writeRaw(const fs::path& path, int width, int height, int maxValue) {
    std::ofstream out(path, std::ios::binary);
    const int16_t header[4] = {static_cast<int16_t>(width), static_cast<int16_t>(height), 1,
                               static_cast<int16_t>(maxValue)};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.put(static_cast<char>((x / 8 + y / 8) % 2 ? 200 : 0));
}

// An uncompressed-looking version-5 PCX: every byte below C0h stands for itself.
void writePcx(const fs::path& path, int width, int height) {
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    bytes[8] = static_cast<uint8_t>(width - 1);
    bytes[10] = static_cast<uint8_t>(height - 1);
    bytes[65] = 1;
    bytes[66] = static_cast<uint8_t>(width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bytes.push_back(static_cast<uint8_t>((x * 7 + y) % 64));
    bytes.push_back(12);
    bytes.resize(bytes.size() + 768, 0);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class SetupScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::start();
        tuiState.reset();
        appState.reset();
    }
    void key(KeyCode code) { headless::pushKeyCode(code); }
    void type(const std::string& text) { headless::typeText(text); }
    // Runs the program's start-up, loop and exit on the scripted keys.
    int run() {
        key(keyEsc); // whatever the script left open, Esc ends the form
        key(keyEsc);
        return runSetupScreen();
    }
    // The message line as it was when scripted key `k` was taken.
    std::string messageAt(std::size_t k) { return trimmed(headless::screenRowAtKey(k, 25)); }
    // The first key after which row `row` shows `text`, or -1.
    int firstKeyShowing(int row, const std::string& text) {
        const auto& screens = headless::screensAtKeys();
        for (std::size_t k = 0; k < screens.size(); ++k)
            if (headless::screenRowAtKey(k, row).find(text) != std::string::npos)
                return static_cast<int>(k);
        return -1;
    }

    // Made before SetUp and gone after TearDown: the whole test runs in it.
    ScratchDirectory scratch{"mirl-app"};
};

TEST_F(SetupScreen, StartsWithTitlesFieldsAndStartValues) {
    EXPECT_EQ(run(), 0);
    const std::string row1 = headless::screenRowAtKey(0, 1);
    EXPECT_EQ(trimmed(row1), "Mirl Depthmaker, Version 1.0");
    EXPECT_EQ(row1.find("Mirl"), 26u); // centred in 80 columns
    EXPECT_EQ(headless::screenRowAtKey(0, 6).substr(2, 33), "File to plot              : *.PCX");
    EXPECT_EQ(headless::screenRowAtKey(0, 7).substr(2, 33), "Pattern width (0-8000)    :     0");
    EXPECT_EQ(headless::screenRowAtKey(0, 9).substr(2, 33), "Maximum colors (2-256)    :     2");
    EXPECT_EQ(headless::screenRowAtKey(0, 10).substr(2, 33), "Random Number Gen Seed    :     0");
    EXPECT_EQ(headless::screenRowAtKey(0, 23).substr(2, 39),
              "Press <F1> to view documentation (HELP)");
    // The way out: screen cleared, cursor shape back.
    EXPECT_EQ(headless::rowText(1), std::string(80, ' '));
    EXPECT_EQ(biosCursorShape(), normalCursorShape);
}

TEST_F(SetupScreen, StartValueOpensThePickerNotALoad) {
    writePcx("MOON.PCX", 8, 4);
    key(keyEnter); // leave the file field with "*.PCX"
    key(keyEsc);   // leave the picker: the pattern comes back
    run();
    EXPECT_GE(firstKeyShowing(10, "Directory of *.PCX"), 0);
    EXPECT_EQ(headless::screenRowAtKey(2, 6).substr(30, 5), "*.PCX");
    EXPECT_FALSE(fs::exists("temp.raw"));
}

TEST_F(SetupScreen, LoadingAFileShowsItsHeaderAndTheDefaultsFollowTheWidth) {
    writeRaw("WIDE.RAW", 320, 20, 255);
    type("wide.raw");
    key(keyEnter); // load: the form moves on to field 2
    key(keyEnter); // pattern width 0 becomes 320 / 8
    key(keyEnter); // maximum elevation 0 becomes 40 / 3
    run();
    EXPECT_EQ(headless::screenRowAtKey(8, 6).substr(30, 8), "WIDE.RAW");
    EXPECT_EQ(headless::screenRowAtKey(9, 16).substr(2, 14), "Width    : 320");
    EXPECT_EQ(headless::screenRowAtKey(9, 17).substr(2, 13), "Length   : 20");
    EXPECT_EQ(headless::screenRowAtKey(9, 18).substr(2, 12), "DataSize : 1");
    EXPECT_EQ(headless::screenRowAtKey(9, 19).substr(2, 14), "Max Value: 255");
    EXPECT_EQ(plotSettings.patternWidth, 40);
    EXPECT_EQ(plotSettings.maxElevation, 13);
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> typed; // each followed by Enter
    const char* message;
    int keptRow; // the row of the field the user stays on
};

class SetupRefusal : public SetupScreen, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SetupRefusal, ShowsItsMessageWithAHighBeepAndStaysOnTheField) {
    writeRaw("OK.RAW", 64, 8, 255);
    std::ofstream("BAD.PCX") << "not a picture";
    for (const std::string& text : GetParam().typed) {
        type(text);
        key(keyEnter);
    }
    key('1'); // typed into the field the user was kept on
    run();
    const int shown = firstKeyShowing(25, GetParam().message);
    ASSERT_GE(shown, 0) << GetParam().name;
    // The next key typed replaced that field's value.
    EXPECT_EQ(trimmed(headless::screenRowAtKey(shown + 1, GetParam().keptRow).substr(30, 48)), "1");
    bool beeped = false;
    for (const headless::Tone& tone : headless::tones()) beeped |= tone.frequency == 1193280u / 596;
    EXPECT_TRUE(beeped);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SetupRefusal,
    ::testing::Values(RefusalCase{"blank name", {" "}, "Must enter filename!", 6},
                      RefusalCase{"missing elevation file",
                                  {"GONE.RAW"},
                                  "ERROR:  unable to open RAW file GONE.RAW",
                                  6},
                      RefusalCase{"failed conversion",
                                  {"BAD.PCX"},
                                  "ERROR:  unable to open BAD.PCX (or create temp file)",
                                  6},
                      RefusalCase{"missing picture",
                                  {"NONE.PCX"},
                                  "ERROR:  unable to open NONE.PCX (or create temp file)",
                                  6},
                      RefusalCase{"elevation above the pattern width",
                                  {"OK.RAW", "10", "11"},
                                  "Maximum elevation cannot be greater than pattern width",
                                  8}));

// A conversion that fails takes the "temp.raw" it made with it: none is
// there once its message shows, whether the picture was missing, a stub or
// cut short, and a good picture after them converts and is plotted from it
// as ever, its file removed at the end.
TEST_F(SetupScreen, AFailedConversionLeavesNoTempFile) {
    writePcx("GOOD.PCX", 8, 4);
    std::ifstream good("GOOD.PCX", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(good), {}};
    std::ofstream("STUB.PCX", std::ios::binary) << bytes.substr(0, 7);
    std::ofstream("CUT.PCX", std::ios::binary) << bytes.substr(0, 140);
    std::vector<std::string> leftAfter;
    std::size_t keys = 0;
    for (const char* name : {"NOSUCH.PCX", "STUB.PCX", "CUT.PCX", "GOOD.PCX"}) {
        // The first key after a failed load finds what the failure left.
        if (keys > 0)
            headless::atKey(keys, [&leftAfter] {
                if (fs::exists("temp.raw")) leftAfter.push_back(trimmed(headless::rowText(25)));
            });
        type(name);
        key(keyEnter);
        keys += std::string(name).size() + 1;
    }
    run();
    EXPECT_TRUE(leftAfter.empty()) << leftAfter.front();
    EXPECT_GE(firstKeyShowing(19, "Max Value:"), 0) << "the good picture was not loaded";
    EXPECT_FALSE(fs::exists("temp.raw"));
}

TEST_F(SetupScreen, MaximumElevationEqualToThePatternWidthIsAccepted) {
    writeRaw("OK.RAW", 64, 8, 255);
    type("OK.RAW");
    key(keyEnter);
    type("10");
    key(keyEnter);
    type("10");
    key(keyEnter);
    run();
    EXPECT_EQ(plotSettings.maxElevation, 10);
    for (std::size_t k = 0; k < headless::screensAtKeys().size(); ++k)
        EXPECT_EQ(messageAt(k).find("Maximum elevation"), std::string::npos) << k;
}

TEST_F(SetupScreen, SamePictureTwiceConvertsOnceAnotherConvertsAgain) {
    writePcx("ONE.PCX", 8, 4);
    writePcx("TWO.PCX", 6, 3);
    type("ONE.PCX");
    key(keyEnter); // converts, shows width 8
    key(keyUp);
    type("ONE.PCX");
    key(keyEnter); // the same name: "temp.raw" again, no progress window
    key(keyUp);
    type("TWO.PCX");
    key(keyEnter); // another picture: converts, width 6
    // Between the two loads of ONE.PCX the picture goes away: only "temp.raw"
    // from the first conversion can give the second load its width.
    headless::atKey(9, [] { std::filesystem::remove("ONE.PCX"); });
    run();
    EXPECT_EQ(headless::screenRowAtKey(9, 16).substr(2, 12), "Width    : 8");
    EXPECT_EQ(headless::screenRowAtKey(18, 16).substr(2, 12), "Width    : 8");
    EXPECT_EQ(headless::screenRowAtKey(18, 25).find("ERROR"), std::string::npos);
    EXPECT_GE(firstKeyShowing(16, "Width    : 6"), 0);
}

TEST_F(SetupScreen, F1OnAFieldShowsTheManualAndReturnsToThatField) {
    std::ofstream("mirl.doc") << "Manual line one\r\nManual line two\r\n";
    key(keyPgDn); // to the last field, then up to the maximum elevation
    key(keyUp);
    key(keyUp);
    key(keyF1);
    key(keyEsc); // leave the viewer
    type("7");   // lands in field 3: above the pattern width 0
    key(keyEnter);
    run();
    EXPECT_GE(firstKeyShowing(2, "Manual line one"), 0);
    EXPECT_EQ(messageAt(7), "Maximum elevation cannot be greater than pattern width");
}

TEST_F(SetupScreen, EscEndsTheProgramAndDeletesTheTemporaryFile) {
    writePcx("PIC.PCX", 8, 4);
    type("PIC.PCX");
    key(keyEnter);
    run();
    EXPECT_GE(firstKeyShowing(16, "Width    : 8"), 0);
    EXPECT_FALSE(fs::exists("temp.raw"));
    EXPECT_EQ(headless::rowText(6), std::string(80, ' '));
}

TEST_F(SetupScreen, PlotOnTheDisplayLowersTheColoursAndTheSetupScreenShowsIt) {
    writeRaw("OK.RAW", 64, 8, 255);
    type("OK.RAW");
    key(keyEnter);
    key(keyEnter); // pattern width 8
    key(keyEnter); // maximum elevation 2
    type("256");
    key(keyEnter);
    key(keyEnter); // last field: the plot run
    // Device menu: "VGA/EGA 16" is item 6, its first resolution 320x200.
    for (int i = 0; i < 5; ++i) key(keyDown);
    key(keyEnter);
    key(keyEnter);
    key(' '); // the key that ends the picture
    run();
    EXPECT_EQ(plotSettings.maxColors, 16);
    const FrameBuffer& frame = lastDisplayFrame();
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 200);
    const int back = firstKeyShowing(9, "Maximum colors (2-256)    :    16");
    EXPECT_GE(back, 0);
}

// Each load shows exactly the header of the file now open, however long
// the rows of the file before were.
TEST_F(SetupScreen, HeaderRowsShowOnlyTheFileNowOpen) {
    writeRaw("BIG.RAW", 16000, 2, 2550);
    writeRaw("SMALL.RAW", 32, 2, 255);
    type("BIG.RAW");
    key(keyEnter);
    key(keyUp);
    type("SMALL.RAW");
    key(keyEnter);
    key(keyUp); // seen here: the rows of SMALL.RAW
    run();
    const std::size_t seen = 19; // the Up after SMALL.RAW was loaded
    auto row = [&](int r) { return headless::screenRowAtKey(seen, r).substr(2, 20); };
    EXPECT_EQ(row(16), "Width    : 32       ");
    EXPECT_EQ(row(17), "Length   : 2        ");
    EXPECT_EQ(row(18), "DataSize : 1        ");
    EXPECT_EQ(row(19), "Max Value: 255      ");
}

// After the import window (red) the setup screen's prompts are on its own
// blue again, whether the import worked or not.
TEST_F(SetupScreen, PromptsKeepTheSetupColoursAfterAnImport) {
    writePcx("PIC.PCX", 8, 4);
    std::ofstream("BAD.PCX") << "not a picture";
    writeRaw("OK.RAW", 64, 8, 255);
    std::vector<uint8_t> promptPaper;
    auto notePromptPaper = [&] {
        promptPaper.push_back(static_cast<uint8_t>(headless::attributeAt(3, 7) & 0x70));
    };
    type("PIC.PCX");
    key(keyEnter); // converted: field 2 is edited next
    headless::atKey(8, notePromptPaper);
    key('5');
    key(keyEnter);
    key(keyUp);
    key(keyUp);
    type("BAD.PCX"); // keys 12..18
    key(keyEnter);   // the conversion fails; the user stays on the field
    type("OK.RAW");  // keys 20..25
    key(keyEnter);
    headless::atKey(27, notePromptPaper);
    key('6');
    key(keyEnter);
    run();
    ASSERT_EQ(promptPaper.size(), 2u);
    EXPECT_EQ(promptPaper[0], paperBlue);
    EXPECT_EQ(promptPaper[1], paperBlue);
    EXPECT_EQ(plotSettings.patternWidth, 6);
}

// "temp.raw" deleted behind the program's back: loading the same picture
// converts it again instead of failing for good.
TEST_F(SetupScreen, ALostTemporaryFileIsMadeAgain) {
    writePcx("PIC.PCX", 8, 4);
    type("PIC.PCX");
    key(keyEnter);
    key(keyUp);
    headless::atKey(9, [] { fs::remove("temp.raw"); });
    type("PIC.PCX");
    key(keyEnter);
    key(keyUp); // key 17: what the second load left
    run();
    EXPECT_EQ(messageAt(17), "");
    EXPECT_EQ(headless::screenRowAtKey(17, 16).substr(2, 12), "Width    : 8");
}

// "temp.raw" belongs to the run that wrote it. Another setup screen in the
// same folder converts its own picture under the name between two loads of
// PIC.PCX: the second load converts PIC.PCX again instead of plotting the
// other's file, and at the end the other's next conversion is left alone.
TEST_F(SetupScreen, OnlyTheTempRawThisRunWroteIsReusedAndDeleted) {
    writePcx("PIC.PCX", 8, 4);
    type("PIC.PCX");
    key(keyEnter);
    key(keyUp);
    headless::atKey(9, [] { writeRaw("temp.raw", 5, 2, 255); }); // the other run's
    type("PIC.PCX");
    key(keyEnter);
    key(keyUp); // key 17: what the second load showed
    headless::atKey(18, [] { writeRaw("temp.raw", 3, 3, 255); }); // the Esc that ends it
    run();
    EXPECT_EQ(headless::screenRowAtKey(17, 16).substr(2, 12), "Width    : 8");
    ASSERT_TRUE(fs::exists("temp.raw")) << "the other run's file was deleted";
    EXPECT_EQ(fs::file_size("temp.raw"), 8u + 9u);
}

// A user's own file named "temp.raw" outlives a run that converted nothing.
TEST_F(SetupScreen, AUsersOwnTempRawIsLeftAlone) {
    writeRaw("temp.raw", 4, 4, 255);
    writeRaw("OK.RAW", 2, 2, 255);
    type("OK.RAW");
    key(keyEnter);
    run();
    ASSERT_TRUE(fs::exists("temp.raw"));
    EXPECT_EQ(fs::file_size("temp.raw"), 8u + 16u);
}

// A field left blank reads as 0; the maximum colours field refuses it with
// the number editor's own range message and keeps the user there.
TEST_F(SetupScreen, BlankMaximumColoursIsRefusedOnItsField) {
    key(keyPgDn);
    key(keyUp);  // on the maximum colours field
    key(keyDel); // its "2" erased
    key(keyEnter);
    key('9'); // typed into the field the user was kept on
    key(keyEnter);
    run();
    EXPECT_EQ(messageAt(4), "Error, number must be between 2 and 256.");
    EXPECT_EQ(plotSettings.maxColors, 9);
}

// PgDn past the depth and colour fields, then Enter: a plot a setting rule
// refuses puts the user back on the field at fault with its message on the
// message line, as leaving that field with Enter does; the next key typed
// goes into that field.
TEST_F(SetupScreen, APlotRefusedAfterPgDnReturnsToTheFieldAtFault) {
    struct FaultCase {
        const char* name;
        std::vector<KeyCode> keys; // after the file is loaded
        const char* message;
        int row;
    };
    const FaultCase cases[] = {
        {"elevation above the pattern width",
         {'1', '0', keyEnter, '1', '1', keyPgDn},
         "Maximum elevation cannot be greater than pattern width",
         8},
        {"colours out of range",
         {keyDown, keyDown, keyDel, keyPgDn},
         "Error, number must be between 2 and 256.",
         9},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::start();
        tuiState.reset();
        appState.reset();
        writeRaw("OK.RAW", 64, 8, 255);
        type("OK.RAW");
        key(keyEnter);
        for (const KeyCode code : c.keys) key(code);
        key(keyEnter); // on the seed field: the form is accepted, the plot refused
        const std::size_t typed = headless::pendingKeys(); // the index of the next key
        key('7');                                          // into the field at fault
        run();
        EXPECT_EQ(messageAt(typed), c.message);
        EXPECT_EQ(trimmed(headless::screenRowAtKey(typed + 1, c.row).substr(30, 48)), "7");
    }
}

// A window that cannot open: the error's acknowledging key is used up, so
// F1 does not open the manual on the setup screen that follows.
TEST_F(SetupScreen, TheKeyAcknowledgingAGraphicsErrorIsUsedUp) {
    struct NoWindow final : DisplayWindow {
        bool open(const FrameBuffer&, const Palette&, const char*) override { return false; }
        void close() override {}
    } noWindow;
    setDisplayWindow(&noWindow);
    std::ofstream("mirl.doc") << "Manual line one\r\n";
    writeRaw("OK.RAW", 64, 8, 255);
    type("OK.RAW");
    key(keyEnter);
    key(keyPgDn);
    key(keyEnter); // the plot run: the device menu on its first display
    for (int i = 0; i < 5; ++i) key(keyDown);
    key(keyEnter);
    key(keyEnter);
    key(keyF1); // acknowledges "GRAPHICS ERROR: ..."
    run();
    setDisplayWindow(nullptr);
    EXPECT_GE(firstKeyShowing(25, "GRAPHICS ERROR:"), 0);
    EXPECT_LT(firstKeyShowing(2, "Manual line one"), 0);
}

// The form ended after the file field was edited but not left with Enter:
// the file the field names is loaded first, by the field's own rule, and
// its width gives the defaults; the file loaded before is not plotted.
TEST_F(SetupScreen, TheFormEndedPlotsTheFileTheFieldNames) {
    struct NamedCase {
        const char* name;
        const char* first;
        const char* second;
        int width; // the second file's
    };
    const NamedCase cases[] = {
        {"two elevation files", "SMALL.RAW", "HEMI.RAW", 160},
        {"a PNG, then a PCX", "MAP.PNG", "MOON.PCX", 48},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::start();
        tuiState.reset();
        appState.reset();
        writeRaw("SMALL.RAW", 32, 4, 255);
        writeRaw("HEMI.RAW", 160, 4, 255);
        pngfixture::writePng("MAP.PNG",
                             {24, 2, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<unsigned>(48, 7)});
        writePcx("MOON.PCX", 48, 4);
        type(c.first);
        key(keyEnter); // loaded: on to the pattern width, left at 0
        key(keyPgUp);
        type(c.second);
        key(keyPgDn);
        key(keyEnter); // the form ends: the device menu
        key(keyEsc);   // left: back on the setup screen
        run();
        EXPECT_EQ(elevationHeader.width, c.width);
        EXPECT_EQ(plotSettings.patternWidth, c.width / 8);
        EXPECT_GE(firstKeyShowing(16, "Width    : " + std::to_string(c.width)), 0);
    }
}

// The named file cannot be loaded: its message, and no plot of the file
// open before.
TEST_F(SetupScreen, TheFormEndedWithAFileThatDoesNotLoadPlotsNothing) {
    writeRaw("SMALL.RAW", 32, 4, 255);
    type("SMALL.RAW");
    key(keyEnter);
    key(keyPgUp);
    type("GONE.RAW");
    key(keyPgDn);
    key(keyEnter); // the load fails: its message until a key
    key(' ');
    run();
    EXPECT_GE(firstKeyShowing(25, "ERROR:  unable to open RAW file GONE.RAW"), 0);
    for (int row = 1; row <= 25; ++row)
        EXPECT_LT(firstKeyShowing(row, "Select Printer/Display"), 0) << "the device menu opened";
    EXPECT_EQ(plotSettings.patternWidth, 0);
}

// Started with choices in force (mirl --algorithm symmetric): the window
// tells them in its row of their own, and every plot of the run takes
// them; the fields stay as the system has them.
TEST_F(SetupScreen, TheChoicesInForceAreToldAndTakenByEveryPlot) {
    const auto plotTwice = [this](PlotAlgorithm algorithm, const std::string& note) {
        headless::start();
        tuiState.reset();
        appState.reset();
        appState.recipeInForce.algorithm = algorithm;
        appState.recipeNote = note;
        writeRaw("OK.RAW", 64, 24, 255);
        type("OK.RAW");
        key(keyEnter);
        std::vector<std::vector<uint8_t>> frames;
        for (int plot = 0; plot < 2; ++plot) {
            key(keyPgDn);
            key(keyEnter); // the form ends: the plot run
            // VGA/EGA 16, the sixth item; the menu opens on it the second time.
            if (plot == 0)
                for (int i = 0; i < 5; ++i) key(keyDown);
            key(keyEnter);
            key(keyEnter); // 320x200
            headless::atKey(headless::pendingKeys(), [&frames] {
                const FrameBuffer& frame = lastDisplayFrame();
                frames.emplace_back(frame.pixels.begin(), frame.pixels.end());
            });
            headless::pushKeyCode(' ', 1 << 30); // ends the picture, unseen by the plot's looks
        }
        run();
        EXPECT_EQ(plotSettings.patternWidth, 8) << "the fields as ever";
        return frames;
    };
    const auto classic = plotTwice(PlotAlgorithm::classic, "");
    EXPECT_LT(firstKeyShowing(21, "Also:"), 0);
    const auto symmetric = plotTwice(PlotAlgorithm::symmetric, "Also: symmetric");
    EXPECT_GE(firstKeyShowing(21, "Also: symmetric"), 0);
    EXPECT_EQ(headless::screenRowAtKey(3, 21).substr(2, 16), "Also: symmetric ");
    ASSERT_EQ(classic.size(), 2u);
    ASSERT_EQ(symmetric.size(), 2u);
    EXPECT_EQ(classic[0], classic[1]);
    EXPECT_EQ(symmetric[0], symmetric[1]) << "the second plot took the choice too";
    EXPECT_NE(symmetric[0], classic[0]);
}

} // namespace
