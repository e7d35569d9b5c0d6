// `mirl plot`'s options in process: each option reaches its value, each
// usage error is told in its own words, and the checks of the options as a
// whole find the device table's row.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/option_table.h"
#include "app/plot_options.h"
#include "app/setup_command.h"
#include "devices/device_table.h"

namespace {

// The arguments after "plot", as main hands them over.
struct Arguments {
    // The pointers lead into the strings held here, so they are taken after the strings have
    // reached their final place. Changing texts later, or copying the object and dropping the
    // first one, would leave them dangling.
    explicit Arguments(std::vector<std::string> words) : texts(std::move(words)) {
        for (std::string& text : texts) pointers.push_back(text.data());
    }
    // A view, not a copy: it is valid while this object lives.
    std::span<char* const> span() const { return pointers; }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

// The words are gone when this returns, and the tests read the options afterwards, so PlotOptions
// has to keep text of its own. An empty Complaint means the words were accepted.
Complaint parse(std::vector<std::string> words, PlotOptions& options) {
    const Arguments arguments(std::move(words));
    return parsePlotOptions(arguments.span(), options);
}

TEST(PlotOptions, EveryOptionReachesItsValue) {
    PlotOptions options;
    // Mixes values given as the next word with values after an equals sign, and puts the file
    // between options. The numbers differ from the defaults checked further down, so an option
    // that was dropped would show. Symmetric with a capital must still be recognised.
    ASSERT_EQ(parse({"--pattern-width", "80", "--max-elevation=26", "--colors", "16", "--seed",
                     "32767", "--device", "vga 256", "--resolution=SVGA 640x480", "--landscape",
                     "--cross-eyed", "MAP.PNG", "--output", "x.png", "--algorithm", "Symmetric"},
                    options),
              std::nullopt);
    EXPECT_EQ(options.file, "MAP.PNG");
    EXPECT_EQ(options.settings.patternWidth, 80);
    EXPECT_EQ(options.settings.maxElevation, 26);
    EXPECT_EQ(options.settings.maxColors, 16);
    EXPECT_EQ(options.settings.seed, 32767);
    EXPECT_EQ(options.device, "vga 256");
    EXPECT_EQ(options.resolution, "SVGA 640x480");
    EXPECT_TRUE(options.landscape);
    EXPECT_TRUE(options.crossEyed);
    EXPECT_EQ(options.output, "x.png");
    EXPECT_EQ(options.algorithm, PlotAlgorithm::symmetric);
    EXPECT_FALSE(options.help);

    // The setup screen's start values where no option is given; "--" ends
    // the options, "-" is a file.
    PlotOptions plain;
    // After the double dash even a word spelled like an option is the file, so --seed lands in
    // file and the seed keeps its default.
    ASSERT_EQ(parse({"-o", "y.png", "--", "--seed"}, plain), std::nullopt);
    EXPECT_EQ(plain.file, "--seed");
    EXPECT_EQ(plain.settings.patternWidth, 0);
    EXPECT_EQ(plain.settings.maxElevation, 0);
    EXPECT_EQ(plain.settings.maxColors, 2);
    EXPECT_EQ(plain.settings.seed, 0);
    EXPECT_FALSE(plain.device || plain.resolution || plain.landscape || plain.crossEyed);
    EXPECT_EQ(plain.algorithm, PlotAlgorithm::classic);
    PlotOptions classic;
    ASSERT_EQ(parse({"A.PNG", "--algorithm=classic", "-o", "y.png"}, classic), std::nullopt);
    EXPECT_EQ(classic.algorithm, PlotAlgorithm::classic);
    PlotOptions dash;
    ASSERT_EQ(parse({"-"}, dash), std::nullopt);
    EXPECT_EQ(dash.file, "-");
}

TEST(PlotOptions, TextureNamesItsTileAndLeavesTheColoursToTheDeviceUnlessGiven) {
    PlotOptions textured;
    ASSERT_EQ(parse({"MAP.PNG", "--texture", "tile.png", "-o", "x.png"}, textured), std::nullopt);
    EXPECT_EQ(textured.texture, "tile.png");
    EXPECT_FALSE(textured.coloursGiven);
    // The count asked for equals the default of 2, so the value alone could not tell a given count
    // from none; coloursGiven carries that difference.
    PlotOptions counted;
    ASSERT_EQ(parse({"MAP.PNG", "--texture=t.png", "--colors", "2", "-o", "x.png"}, counted),
              std::nullopt);
    EXPECT_EQ(counted.texture, "t.png");
    EXPECT_TRUE(counted.coloursGiven);
    EXPECT_EQ(counted.settings.maxColors, 2);
    PlotOptions plain;
    ASSERT_EQ(parse({"MAP.PNG", "-o", "x.png"}, plain), std::nullopt);
    EXPECT_FALSE(plain.texture);
}

TEST(PlotOptions, HelpStopsTheReadingWhereverItStands) {
    // In the last row --bogus would be a usage error if it were read, so acceptance shows that
    // reading ended at --help.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, {"-h"}, {"X.RAW", "--help", "--bogus"}}) {
        PlotOptions options;
        EXPECT_EQ(parse(words, options), std::nullopt);
        EXPECT_TRUE(options.help);
    }
}

// The complaint is the full expected text, compared whole and not as a fragment.
struct UsageCase {
    std::vector<std::string> words;
    const char* complaint;
};

TEST(PlotOptions, EachUsageErrorIsToldInItsOwnWords) {
    // The numbers lie just outside their ranges: 8001 above 8000, -1 below 0, 1 and 257 around 2
    // to 256, 32768 above 32767. An option without a value does not accept one after an equals
    // sign, so the whole word is then reported as unknown.
    const UsageCase cases[] = {
        {{}, "plot wants a FILE"},
        {{"A.PNG", "B.PNG"}, "one file at a time: 'B.PNG' is one too many"},
        {{"A.PNG", "--sharpness", "3"}, "unknown option '--sharpness'"},
        {{"A.PNG", "--landscape=yes"}, "unknown option '--landscape=yes'"},
        {{"A.PNG", "--help=me"}, "unknown option '--help=me'"},
        {{"A.PNG", "--seed"}, "--seed wants a value"},
        {{"A.PNG", "-o"}, "-o wants a value"},
        {{"A.PNG", "--output="}, "--output wants a path"},
        {{"A.PNG", "--pattern-width", "8001"},
         "--pattern-width wants a number from 0 to 8000, not '8001'"},
        {{"A.PNG", "--max-elevation", "-1"},
         "--max-elevation wants a number from 0 to 8000, not '-1'"},
        {{"A.PNG", "--colors", "1"}, "--colors wants a number from 2 to 256, not '1'"},
        {{"A.PNG", "--colors", "257"}, "--colors wants a number from 2 to 256, not '257'"},
        {{"A.PNG", "--seed", "32768"}, "--seed wants a number from 0 to 32767, not '32768'"},
        {{"A.PNG", "--seed", "12x"}, "--seed wants a number from 0 to 32767, not '12x'"},
        {{"A.PNG", "--seed", ""}, "--seed wants a number from 0 to 32767, not ''"},
        {{"A.PNG", "--seed", " 1"}, "--seed wants a number from 0 to 32767, not ' 1'"},
        {{"A.PNG", "--algorithm", "fast"}, "--algorithm wants classic or symmetric, not 'fast'"},
        {{"A.PNG", "--algorithm"}, "--algorithm wants a value"},
        {{"*.PNG"}, "the file name has a wildcard: name one file"},
    };
    for (const UsageCase& c : cases) {
        std::string shown;
        for (const std::string& word : c.words) shown += " " + word;
        // The trace adds the command line to a failure message and ends with this turn of the
        // loop.
        SCOPED_TRACE("plot" + shown);
        PlotOptions options;
        EXPECT_EQ(parse(c.words, options), c.complaint);
    }
    // A name of 60 characters is accepted: the parser sets no limit as short as that.
    PlotOptions longest;
    EXPECT_EQ(parse({std::string(60, 'A'), "-o", "x.png"}, longest), std::nullopt);
}

TEST(PlotOptions, VersionStopsTheReadingAndOneLetterOptionsTakeTheirValueAttached) {
    PlotOptions options;
    // As with --help, the unknown word behind --version must not be reached.
    ASSERT_EQ(parse({"A.PNG", "--version", "--bogus"}, options), std::nullopt);
    EXPECT_TRUE(options.version);
    PlotOptions attached;
    ASSERT_EQ(parse({"-oout.png", "A.PNG"}, attached), std::nullopt);
    EXPECT_EQ(attached.output, "out.png");
    // Only an option that takes a value can have letters attached: -oout.png splits into -o and
    // out.png, while -h takes none, so -hx is unknown as a whole.
    EXPECT_EQ(parse({"-hx", "A.PNG"}, attached), "unknown option '-hx'");
}

// The words must parse cleanly by themselves; the complaint is the one from checking the options
// together. In an accepted row the device and resolution are spelled as the table has them,
// whatever case the words use.
struct CheckCase {
    std::vector<std::string> words;
    const char* complaint;        // nullptr: accepted
    const char* device = nullptr; // the row's device when accepted (nullptr: own size)
    const char* resolution = nullptr;
};

TEST(PlotOptions, TheOptionsAsAWholeFindTheirDeviceOrSayWhatIsMissing) {
    // A bare .png is refused because no name stands before the ending, while X.PNG passes as the
    // ending's case does not matter. For a resolution, 640x480 picks out one of the device's
    // names, svga fits three and is refused with the list, and 40x480 is refused although those
    // characters occur inside 640x480, so not just any run of characters counts as a part.
    const CheckCase cases[] = {
        {{"A.PNG", "-o", "x.png"}, nullptr, nullptr, nullptr},
        {{"A.PNG", "-o", "X.PNG"}, nullptr, nullptr, nullptr},
        {{"A.PNG"}, "name a --device, or -o NAME.png for the picture at the file's own size"},
        {{"A.PNG", "-o", "page.ps"},
         "name a --device, or -o NAME.png for the picture at the file's own size"},
        {{"A.PNG", "-o", ".png"},
         "name a --device, or -o NAME.png for the picture at the file's own size"},
        {{"A.PNG", "--device", "Plotter"},
         "no device named 'Plotter' (mirl plot --help lists them)"},
        {{"A.PNG", "--device", "HP PaintJet", "--resolution", "300x300 dpi"},
         "HP PaintJet has no resolution '300x300 dpi' (mirl plot --help lists them)"},
        {{"A.PNG", "--device", "VGA 256"},
         "a display's picture needs -o NAME.png (no window opens)"},
        {{"A.PNG", "--device", "VGA 256", "--landscape", "-o", "x.png"},
         "--landscape is for printers"},
        {{"A.PNG", "--device", "generic postscript"}, nullptr, "Generic Postscript", nullptr},
        {{"A.PNG", "--device", "EPSON 24 PIN", "--resolution", "360X360 DPI", "--landscape"},
         nullptr,
         "Epson 24 pin",
         "360x360 dpi"},
        {{"A.PNG", "--device", "vga 256", "--resolution", "svga 1024x768", "-o", "v.png"},
         nullptr,
         "VGA 256",
         "SVGA 1024x768"},
        // Pictures are PNG only; standard output and devices take them too.
        {{"A.PNG", "--device", "vga 256", "-o", "v.jpg"},
         "a display's picture is a PNG: -o NAME.png"},
        {{"A.PNG", "--device", "vga 256", "-o", "-"}, nullptr, "VGA 256", nullptr},
        {{"A.PNG", "-o", "/dev/stdout"}, nullptr, nullptr, nullptr},
        {{"A.PNG", "-o-"}, nullptr, nullptr, nullptr},
        {{"A.PNG", "--device", "generic postscript", "-opage.ps"},
         nullptr,
         "Generic Postscript",
         nullptr},
        {{"A.PNG", "--resolution", "320x200", "-o", "x.png"}, "--resolution is for a --device"},
        // A part of a resolution's name that names one of the device's alone.
        {{"A.PNG", "--device", "VGA/EGA 16", "--resolution", "640x480", "-o", "v.png"},
         nullptr,
         "VGA/EGA 16",
         "VGA 640x480"},
        {{"A.PNG", "--device", "vga 256", "--resolution", "640X480", "-o", "v.png"},
         nullptr,
         "VGA 256",
         "SVGA 640x480"},
        {{"A.PNG", "--device", "HP LaserJet/DeskJet", "--resolution", "300x300"},
         nullptr,
         "HP LaserJet/DeskJet",
         "300x300 dpi"},
        {{"A.PNG", "--device", "VGA 256", "--resolution", "svga", "-o", "v.png"},
         "VGA 256 has more than one resolution 'svga' names: SVGA 640x480, SVGA 800x600, SVGA "
         "1024x768 (mirl plot --help lists them)"},
        {{"A.PNG", "--device", "VGA 256", "--resolution", "40x480", "-o", "v.png"},
         "VGA 256 has no resolution '40x480' (mirl plot --help lists them)"},
    };
    for (const CheckCase& c : cases) {
        std::string shown;
        for (const std::string& word : c.words) shown += " " + word;
        SCOPED_TRACE("plot" + shown);
        PlotOptions options;
        // Parsing has to succeed first, so that a complaint below can come only from
        // checkPlotOptions.
        ASSERT_EQ(parse(c.words, options), std::nullopt);
        PlotRequest request;
        const Complaint complaint = checkPlotOptions(options, request);
        if (c.complaint) {
            EXPECT_EQ(complaint, c.complaint);
            // After a refusal the request is not looked at; the tests expect nothing of its
            // contents.
            continue;
        }
        ASSERT_EQ(complaint, std::nullopt);
        // Without a device the picture has the file's own size. The request then has no table row,
        // so entry is -1 and must not be used as an index; row still carries a driver name to tell
        // the case by.
        if (!c.device) {
            EXPECT_TRUE(request.ownSize);
            EXPECT_EQ(request.entry, -1);
            EXPECT_STREQ(request.row.driverName, ownSizeDriverName);
            continue;
        }
        EXPECT_FALSE(request.ownSize);
        // Fatal on purpose: entry indexes the table on the next line, and a negative one would
        // read in front of it.
        ASSERT_GE(request.entry, 0);
        // The request holds both an index and a row; this checks that the two agree on the device,
        // and the next line that it is the one wanted.
        EXPECT_STREQ(request.row.deviceName, DeviceTable[request.entry].deviceName);
        EXPECT_STREQ(request.row.deviceName, c.device);
        // A row that names no resolution leaves the choice to the program and does not check it.
        if (c.resolution) {
            EXPECT_STREQ(request.row.resolutionName, c.resolution);
        }
    }
}

TEST(PlotOptions, TheHelpNamesEveryOptionAndEveryDevice) {
    char* text = nullptr;
    std::size_t size = 0;
    // A stream that writes into memory it allocates itself. The pointer and size are dependable
    // only after a flush or close, hence the fclose before they are read, and the buffer is the
    // caller's to free.
    FILE* out = open_memstream(&text, &size);
    printPlotUsage(out);
    std::fclose(out);
    // Copied before the buffer is freed, with the size given so that the length does not depend on
    // a terminator.
    const std::string help(text, size);
    std::free(text);
    // The spaces and line breaks belong to the search texts, so the layout of these lines is
    // pinned along with their wording.
    for (const char* line :
         {"  --pattern-width N  0 to 8000; 0: the file's width / 8 (default 0);\n"
          "                     or a length on paper for a printer (25mm, 1in)\n",
          "  --max-elevation N  0 to 8000, not above the pattern width;\n"
          "                     0: the pattern width / 3 (default 0);\n",
          "  --size LENGTH      a printer's picture this wide on paper (150mm, 12.5cm,\n",
          "  --dpi N            Generic Postscript's page at N dots per inch, 72 to\n",
          "  --landscape        a printer's picture turned a quarter on the page\n",
          "  -o, --output PATH  a printer's page in its language to PATH (default: the\n",
          "       mirl [OPTIONS]            the setup screen with --algorithm, --texture,\n",
          "  --help             this text\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
    // Goes through the device table itself, so a row added there must also turn up in the help
    // without a change here.
    for (const DeviceEntry& row : DeviceTable) {
        EXPECT_NE(help.find(row.deviceName), std::string::npos) << row.deviceName;
        EXPECT_NE(help.find(row.resolutionName), std::string::npos) << row.resolutionName;
    }
}

TEST(PlotOptionsText, ControlBytesAreShownEscaped) {
    // The zero byte needs the explicit length of 9, as a plain literal would end at it. Literals
    // are split after \x9b and \x9d because the digit that follows would otherwise be read as part
    // of the hex escape. In the cut letter, E2 is above the C1 range of 80 to 9F and stays, while
    // 80 lies inside it and is escaped.
    const std::pair<std::string, std::string> cases[] = {
        {"plain name.raw", "plain name.raw"},
        {"a\x1b[2Jb", "a\\e[2Jb"},
        {"tab\tnew\nline\r", "tab\\tnew\\nline\\r"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b", "csi\\xc2\\x9b"},           // the C1 control CSI in UTF-8
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, // letters of UTF-8 stay
        // A lone 8-bit C1 byte (CSI, OSC, ST) is escaped as the C0 ones; the
        // same bytes inside a UTF-8 letter stay.
        {"csi\x9b"
         "6n",
         "csi\\x9b"
         "6n"},
        {"osc\x9d"
         "0;x\x9c",
         "osc\\x9d"
         "0;x\\x9c"},
        {"\xc3\x9b\xe2\x80\x9c", "\xc3\x9b\xe2\x80\x9c"}, // Û and a quotation mark
        {"cut\xe2\x80", "cut\xe2\\x80"}, // a letter cut short: its C1-range byte alone
        {"latin\xe9", "latin\xe9"},      // a lone byte past the C1 range stays
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(escapeControls(text), shown) << shown;
}

} // namespace

namespace {

// Covers both directions: text to micrometres with its unit, then micrometres back to text in a
// chosen unit.
TEST(PlotOptions, LengthsAreANumberAndAUnitAndAreToldInTheirUnitsStep) {
    struct Case {
        const char* text;
        // Zero is free to mark a refusal because a length of zero is itself refused, as the 0mm
        // row shows.
        long micrometres; // 0: refused
        LengthUnit unit;
    };
    // An inch is 25400 micrometres, so 6in is 152400 and 0.01in is 254. The top is inclusive:
    // 2000mm passes and 2000.1mm does not. The unit in refused rows is a filler, since the loop
    // moves on before comparing it.
    const Case cases[] = {
        {"150mm", 150000, LengthUnit::mm},
        {"12.5cm", 125000, LengthUnit::cm},
        {"6in", 152400, LengthUnit::in},
        {"0.01in", 254, LengthUnit::in},
        {"2000mm", 2000000, LengthUnit::mm},
        {"31.75MM", 31750, LengthUnit::mm},
        {".5cm", 5000, LengthUnit::cm},
        {"2000.1mm", 0, LengthUnit::mm},
        {"0mm", 0, LengthUnit::mm},
        {"1.2.3mm", 0, LengthUnit::mm},
        {"mm", 0, LengthUnit::mm},
        {"5 mm", 0, LengthUnit::mm},
        {"-5mm", 0, LengthUnit::mm},
        {"5m", 0, LengthUnit::mm},
        {"5", 0, LengthUnit::mm},
        {"1e3mm", 0, LengthUnit::mm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Length> length = parseLength(c.text);
        if (c.micrometres == 0) {
            EXPECT_FALSE(length);
            continue;
        }
        // Fatal, because the next lines read through the optional.
        ASSERT_TRUE(length);
        EXPECT_EQ(length->micrometres, c.micrometres);
        EXPECT_EQ(length->unit, c.unit);
    }
    // The text is cut down to the unit's step, not rounded: 197.5 mm becomes 197. The steps seen
    // here are 1 mm, 0.1 cm and 0.01 in.
    EXPECT_EQ(lengthText(197500, LengthUnit::mm), "197 mm");
    EXPECT_EQ(lengthText(195000, LengthUnit::cm), "19.5 cm");
    // 7.76 times 25400 is exactly 197104, so one micrometre less, on the next line, has to drop a
    // whole step to 7.75.
    EXPECT_EQ(lengthText(197104, LengthUnit::in), "7.76 in");
    EXPECT_EQ(lengthText(197103, LengthUnit::in), "7.75 in"); // never more than fits
    EXPECT_EQ(lengthText(254, LengthUnit::in), "0.01 in");
    EXPECT_EQ(lengthText(1000, LengthUnit::cm), "0.1 cm");
}

} // namespace

namespace {

// The counterpart of parse for a command line without the word plot; the same lifetime rule holds
// for the words.
Complaint parseSetupScreen(std::vector<std::string> words, PlotOptions& options) {
    const Arguments arguments(std::move(words));
    return parseSetupScreenOptions(arguments.span(), options);
}

// `mirl [OPTIONS]`: the choices besides the setup screen's fields reach
// their values; every other option of mirl plot, a file, and what goes
// only with another are told before the screen opens.
TEST(SetupScreenOptions, TakeTheChoicesBesidesTheFieldsAndTellTheRest) {
    PlotOptions options;
    ASSERT_EQ(parseSetupScreen({"--algorithm", "symmetric", "--texture=STONE.PNG", "--size",
                                "150mm", "--eye-separation", "60mm", "--dpi", "300", "--cross-eyed",
                                "--landscape"},
                               options),
              std::nullopt);
    EXPECT_EQ(options.algorithm, PlotAlgorithm::symmetric);
    EXPECT_EQ(options.texture, "STONE.PNG");
    // Both must be present before they are read through below, so this check is fatal.
    ASSERT_TRUE(options.size && options.eyeSeparation);
    EXPECT_EQ(options.size->micrometres, 150000);
    EXPECT_EQ(options.eyeSeparation->micrometres, 60000);
    EXPECT_EQ(options.dotsPerInch, 300);
    EXPECT_TRUE(options.crossEyed && options.landscape);
    // The note has an order of its own: cross-eyed was typed near the end but stands second.
    // Lengths are written with a space before the unit, 150mm becoming 150 mm.
    EXPECT_EQ(recipeNoteOf(options), "Also: symmetric, cross-eyed, texture STONE.PNG, 150 mm wide, "
                                     "eyes 60 mm apart, 300 dpi, landscape");
    PlotOptions plain;
    ASSERT_EQ(parseSetupScreen({"--algorithm=classic"}, plain), std::nullopt);
    // Naming the default algorithm outright adds nothing, so the note stays empty.
    EXPECT_EQ(recipeNoteOf(plain), "");

    // The complaint names the option without its value, whether that was attached, as in -ox.png,
    // or followed an equals sign, as in --colors=16. A valid option in front, such as --texture
    // T.PNG, does not hide the refused one behind it.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"--device", "VGA 256"},
         "--device is an option of mirl plot; the setup screen asks for the device itself"},
        {{"--resolution", "320x200"},
         "--resolution is an option of mirl plot; the setup screen asks for the device itself"},
        {{"-o", "x.png"},
         "-o is an option of mirl plot; the setup screen asks for the device itself"},
        {{"-ox.png"}, "-o is an option of mirl plot; the setup screen asks for the device itself"},
        {{"--texture", "T.PNG", "--seed", "3"},
         "--seed is an option of mirl plot; the setup screen has a field for it"},
        {{"--colors=16"},
         "--colors is an option of mirl plot; the setup screen has a field for it"},
        {{"--pattern-width", "25mm"},
         "--pattern-width is an option of mirl plot; the setup screen has a field for it"},
        {{"--algorithm", "smooth"}, "--algorithm wants classic or symmetric, not 'smooth'"},
        {{"--sharpness"}, "unknown option '--sharpness'"},
        {{"--size", "20"}, "--size wants a length such as 150mm, 12.5cm or 6in, not '20'"},
        {{"--eye-separation", "60mm"}, "--eye-separation goes with --size"},
        {{"--cross-eyed", "MAP.PNG"}, "the setup screen takes no file: mirl plot MAP.PNG plots it"},
        // A value that looks like an option is the value.
        {{"--texture", "--seed"}, "cannot be told here"},
    };
    for (const auto& [words, complaint] : refusals) {
        std::string shown;
        for (const std::string& word : words) shown += " " + word;
        SCOPED_TRACE("mirl" + shown);
        PlotOptions refused;
        const Complaint said = parseSetupScreen(words, refused);
        // This text is a marker in the table, not a message of the program: it picks out the row
        // that must be accepted. There --seed follows --texture and so is its value, although
        // --seed as an option would be refused.
        if (complaint == "cannot be told here") {
            EXPECT_EQ(said, std::nullopt);
            EXPECT_EQ(refused.texture, "--seed");
            continue;
        }
        EXPECT_EQ(said, complaint);
    }
}

// Every command reads a number one way: digits, a minus at most before
// them, nothing around them; the same words when it is not one.
TEST(OptionNumbers, EveryCommandReadsANumberAlike) {
    struct Case {
        const char* text;
        // An empty value means the text must be refused.
        std::optional<long> value;
    };
    // A minus is allowed in the reading, so -0 gives 0, while -1 fails on the range of 0 to 8000.
    // The row of twenty nines is too large even for a 64-bit long and must be refused, not wrapped
    // or clamped into range.
    const Case cases[] = {
        {"64", 64},   {"0", 0},
        {"-0", 0},    {"8000", 8000},
        {"8001", {}}, {"-1", {}},
        {" 64", {}},  {"64 ", {}},
        {"+64", {}},  {"6e1", {}},
        {"0x40", {}}, {"", {}},
        {"-", {}},    {"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(wholeNumberIn(c.text, 0, 8000), c.value);
    }
    // The wording is built apart from the reading, from the option's name, its range and the text
    // as typed.
    EXPECT_EQ(notANumberIn("--seed", 0, 32767, "+5"),
              "--seed wants a number from 0 to 32767, not '+5'");
    // mirl plot and mirl reveal alike refuse what is not one.
    PlotOptions options;
    std::vector<std::string> words{"MAP.PNG", "--pattern-width", " 64", "-o", "x.png"};
    std::vector<char*> arguments;
    // The pointers lead into words, which must stay alive and unchanged until the parser has
    // returned.
    for (std::string& word : words) arguments.push_back(word.data());
    // The text with a leading space that wholeNumberIn refused above is refused through the parser
    // too, in the words notANumberIn gives.
    EXPECT_EQ(parsePlotOptions(arguments, options),
              Complaint("--pattern-width wants a number from 0 to 8000, not ' 64'"));
}

} // namespace
