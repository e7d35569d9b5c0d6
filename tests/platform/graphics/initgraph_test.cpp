// Driver numbers, opening and closing modes, the error state and its texts.
#include <cstdlib>
#include <string>

#include "graphics_fixture.h"
#include "support/graphics_call_log.h"

// Under AddressSanitizer an allocation that cannot be had returns null as
// it does without (so that the frame's failure is the library's to handle).
extern "C" __attribute__((used)) const char* __asan_default_options() {
    // The sanitizer's runtime looks this function up by its C name, hence extern "C". No code here
    // calls it, and the "used" attribute keeps the compiler from dropping it.
    return "allocator_may_return_null=1";
}

namespace {

// A driver image of the test's own under a given name.
struct FakeDriver final : GraphicsDriver {
    // Owned by the driver, so the pointer that name() returns stays good for as long as the driver
    // lives.
    std::string driverName;
    FrameBuffer buffer;
    int opens = 0;
    int closes = 0;
    // -1 until the first open, which sets it even when the open then fails.
    int lastModeWord = -1;
    int openResult = grOk;
    bool noMemory = false; // open cannot have its frame

    explicit FakeDriver(std::string name) : driverName(std::move(name)) {}
    const char* name() const override { return driverName.c_str(); }
    FrameBuffer& frame() override { return buffer; }
    int open(int modeWord) override {
        ++opens;
        lastModeWord = modeWord;
        if (noMemory) buffer.reset(1 << 30, 1 << 30, 4); // 2^60 dots: calloc says no
        // Sized only on success, so a refusing driver leaves its buffer as it was. The 40 x 30
        // dots in 4 colours are what getmaxx, getmaxy and getmaxcolor are checked against below,
        // as 39, 29 and 3.
        if (openResult == grOk) buffer.reset(40, 30, 4);
        return openResult;
    }
    int close() override {
        ++closes;
        return grOk;
    }
};

// ---- registerfarbgidriver --------------------------------------------------

struct Binding {
    // A function that hands out the image, called when needed; the test relies on it returning the
    // same object each time.
    GraphicsDriver* (*image)();
    int number;
};

TEST_F(GraphicsTest, LinkedImagesBindToTheirBuiltInNumbers) {
    // Plain numbers instead of the named constants, so that a changed constant is noticed here.
    const Binding bindings[] = {
        {svga16DriverImage, 8},
        {svga256DriverImage, 6},
        {hercDriverImage, 7},
    };
    for (const Binding& binding : bindings) {
        // SetUp has registered these images already; registering one again must give the same
        // number.
        EXPECT_EQ(registerfarbgidriver(binding.image()), binding.number) << binding.image()->name();
        // initgraph under that number opens that very image.
        openOk(binding.number, 0);
        EXPECT_EQ(openGraphicsDriver(), binding.image());
        closegraph();
    }
}

TEST_F(GraphicsTest, ImageNameIsMatchedWithoutRegardToCase) {
    // Static because registration keeps a pointer to the driver past this call, and no call takes
    // a registration back; a local object would leave that pointer dangling once the test ends.
    static FakeDriver lowerCase("svga256");
    // Takes the place of the linked image that SetUp bound to this number.
    EXPECT_EQ(registerfarbgidriver(&lowerCase), svga256DriverNumber);
    openOk(svga256DriverNumber, 3);
    EXPECT_EQ(openGraphicsDriver(), &lowerCase);
    // The mode number reaches the driver's open unchanged.
    EXPECT_EQ(lowerCase.lastModeWord, 3);
    closegraph();
    EXPECT_EQ(lowerCase.closes, 1);
    registerfarbgidriver(svga256DriverImage()); // the last image registered wins
    openOk(svga256DriverNumber, 0);
    EXPECT_EQ(openGraphicsDriver(), svga256DriverImage());
}

TEST_F(GraphicsTest, ImagesTheLibraryDoesNotKnowAreRefused) {
    FakeDriver unknown("CGA");
    FakeDriver printer("EP9PIN");
    EXPECT_EQ(registerfarbgidriver(&unknown), grInvalidDriver);
    EXPECT_EQ(registerfarbgidriver(&printer), grInvalidDriver);
    // A null image is answered with an error code like an unknown name.
    EXPECT_EQ(registerfarbgidriver(nullptr), grInvalidDriver);
}

// ---- installuserdriver -------------------------------------------------------

TEST_F(GraphicsTest, UserDriverNumbersAreHandedOutFromTen) {
    // In a fresh process: the first numbers are 10, 11, ...; a name installed
    // again keeps its number; the table of 32 numbers then runs out.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The numbers are kept for the whole process, so tests that ran earlier would shift them; the
    // "threadsafe" style runs the statement in a newly started process. Each exit code names the
    // step that failed, and 0 is reached only if all of them held. User numbers run from 10 to 31,
    // which makes 22 names: two printers and twenty from the loop. The next new name is refused,
    // while one already installed is still found in the full table.
    EXPECT_EXIT(
        {
            if (installuserdriver("EP9PIN", nullptr) != 10) std::exit(1);
            if (installuserdriver("EP24PIN", nullptr) != 11) std::exit(2);
            if (installuserdriver("ep9pin", nullptr) != 10) std::exit(3);
            for (int number = 12; number < 32; ++number)
                if (installuserdriver(("DRIVER" + std::to_string(number)).c_str(), nullptr) !=
                    number)
                    std::exit(4);
            if (installuserdriver("ONETOOMANY", nullptr) != grError) std::exit(5);
            if (installuserdriver("EP24PIN", nullptr) != 11) std::exit(6);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GraphicsTest, UserDriverOpensTheDriverFileOfItsName) {
    static FakeDriver printer("TESTPRN");
    provideDriverFile(&printer);
    // Installed in lower case while the driver calls itself TESTPRN, so the driver file is matched
    // without regard to case.
    const int number = installuserdriver("testprn", nullptr);
    // The exact number depends on which tests ran before in this process, so only the lower bound
    // is checked. An error code would fall below it and stop the test.
    ASSERT_GE(number, firstUserDriverNumber);
    openOk(number, printerModeFlag | landscapeModeFlag | 2);
    // The mode word arrives whole, flags included: the two flags make 0x50, and mode 2 is added to
    // them.
    EXPECT_EQ(printer.lastModeWord, 0x52);
    EXPECT_EQ(getmaxx(), 39);
    EXPECT_EQ(getmaxy(), 29);
    EXPECT_EQ(getmaxcolor(), 3);
    closegraph();
    EXPECT_EQ(printer.closes, 1);
}

TEST_F(GraphicsTest, UserDriverWithoutADriverFileFailsWithFileNotFound) {
    // Installing succeeds although no driver has this name; the lack is noticed only when
    // initgraph wants to open it.
    const int number = installuserdriver("NOSUCHDRV", nullptr);
    ASSERT_GE(number, firstUserDriverNumber);
    // open returns the driver variable as initgraph left it. On failure that holds the error code,
    // the same one graphresult then reports.
    EXPECT_EQ(open(number, 0), grFileNotFound);
    EXPECT_EQ(graphresult(), grFileNotFound);
    EXPECT_EQ(openGraphicsDriver(), nullptr);
}

TEST_F(GraphicsTest, ADeviceWithoutMemoryForItsFrameIsNotEnoughMemoryToLoadDriver) {
    static FakeDriver hungry("HUNGRY");
    // Set before initgraph, as the driver reads it inside its open.
    hungry.noMemory = true;
    provideDriverFile(&hungry);
    const int number = installuserdriver("HUNGRY", nullptr);
    EXPECT_EQ(open(number, 0), grNoLoadMem);
    EXPECT_EQ(graphresult(), grNoLoadMem);
    EXPECT_STREQ(grapherrormsg(grNoLoadMem), "Not enough memory to load driver");
    EXPECT_EQ(openGraphicsDriver(), nullptr);
    EXPECT_EQ(hungry.buffer.width, 0); // no frame is left half made
}

TEST_F(GraphicsTest, DriverThatRefusesToOpenLeavesNothingOpen) {
    static FakeDriver failing("FAILDRV");
    // open returns this code without sizing the buffer, and the test expects it to come through to
    // the caller unchanged.
    failing.openResult = grIOerror;
    provideDriverFile(&failing);
    const int number = installuserdriver("FAILDRV", nullptr);
    EXPECT_EQ(open(number, 0), grIOerror);
    EXPECT_EQ(graphresult(), grIOerror);
    EXPECT_EQ(openGraphicsDriver(), nullptr);
    closegraph(); // nothing to close: the driver is not asked
    // closes counts calls to the driver's own close; a driver whose open failed must not get one,
    // neither from initgraph nor from closegraph.
    EXPECT_EQ(failing.closes, 0);
}

// ---- initgraph: driver numbers and modes -------------------------------------

TEST_F(GraphicsTest, NumbersWithoutADriverAreNotDetected) {
    // The values lie below, between and beyond the numbers of the linked drivers, and at both
    // sides of the table's end. 31 could be a user number, but the test that fills the table does
    // so in a process of its own and leaves it free here.
    for (int number : {0, 1, 2, 5, 9, 31, 32, 200, -1, -4}) {
        EXPECT_EQ(open(number, 0), grNotDetected) << number;
        // Reading the result also clears it, so each pass starts without an error and cannot pass
        // on the code of the one before.
        EXPECT_EQ(graphresult(), grNotDetected) << number;
        EXPECT_EQ(openGraphicsDriver(), nullptr);
    }
}

struct BadMode {
    int driver;
    int mode;
};

TEST_F(GraphicsTest, ModesADriverLacksAreInvalid) {
    // Each driver is registered, so the failure comes from the mode alone: negative, past the last
    // one, or a gap such as mode 1 of the 16-colour driver.
    const BadMode badModes[] = {
        {svga16DriverNumber, 1}, // the 16-colour driver has no mode 1
        {svga16DriverNumber, 6},   {svga16DriverNumber, -1}, {svga256DriverNumber, 5},
        {svga256DriverNumber, 99}, {hercDriverNumber, 1},    {hercDriverNumber, 0x40},
    };
    for (const BadMode& bad : badModes) {
        EXPECT_EQ(open(bad.driver, bad.mode), grInvalidMode) << bad.driver << "/" << bad.mode;
        EXPECT_EQ(graphresult(), grInvalidMode);
        EXPECT_EQ(openGraphicsDriver(), nullptr);
    }
}

struct ModeSize {
    int driver;
    int mode;
    int width;
    int height;
    int colours;
};

TEST_F(GraphicsTest, EveryDisplayModeHasItsSizeAndColours) {
    const ModeSize modes[] = {
        {svga16DriverNumber, 0, 320, 200, 16},   {svga16DriverNumber, 2, 640, 350, 16},
        {svga16DriverNumber, 3, 640, 480, 16},   {svga16DriverNumber, 4, 800, 600, 16},
        {svga16DriverNumber, 5, 1024, 768, 16},  {svga256DriverNumber, 0, 320, 200, 256},
        {svga256DriverNumber, 1, 640, 400, 256}, {svga256DriverNumber, 2, 640, 480, 256},
        {svga256DriverNumber, 3, 800, 600, 256}, {svga256DriverNumber, 4, 1024, 768, 256},
        {hercDriverNumber, 0, 720, 348, 2},
    };
    for (const ModeSize& m : modes) {
        SCOPED_TRACE(testing::Message() << "driver " << m.driver << " mode " << m.mode);
        openOk(m.driver, m.mode);
        // The queries give the highest valid value, not the count: 320 x 200 in 16 colours reads
        // 319, 199 and 15.
        EXPECT_EQ(getmaxx(), m.width - 1);
        EXPECT_EQ(getmaxy(), m.height - 1);
        EXPECT_EQ(getmaxcolor(), m.colours - 1);
        const FrameBuffer& frame = lastDisplayFrame();
        EXPECT_EQ(frame.width, m.width);
        EXPECT_EQ(frame.height, m.height);
        // One element for each pixel, whatever the number of colours. The cast makes the product a
        // size_t, the type size() is compared in.
        EXPECT_EQ(frame.pixels.size(), static_cast<std::size_t>(m.width) * m.height);
        EXPECT_EQ(litPixels(), 0) << "a mode opens cleared";
        closegraph();
    }
}

TEST_F(GraphicsTest, OpeningAgainClosesTheDeviceOpenBefore) {
    static FakeDriver first("FIRSTDRV");
    provideDriverFile(&first);
    const int number = installuserdriver("FIRSTDRV", nullptr);
    openOk(number, 0);
    // Opened with no closegraph in between, so the one close counted next can only come from this
    // second initgraph.
    openOk(svga256DriverNumber, 0);
    EXPECT_EQ(first.closes, 1);
    EXPECT_EQ(openGraphicsDriver(), svga256DriverImage());
}

TEST_F(GraphicsTest, WithNothingOpenTheQueriesAndDrawingAreHarmless) {
    // SetUp opens no mode, so this closegraph and the one at the end both run with nothing to
    // close.
    closegraph();
    EXPECT_EQ(getmaxx(), 0);
    EXPECT_EQ(getmaxy(), 0);
    EXPECT_EQ(getmaxcolor(), 0);
    putpixel(0, 0, 1);
    setfillstyle(SOLID_FILL, 1);
    bar(0, 0, 10, 10);
    closegraph();
    // None of the calls above may leave an error behind, although no mode was open.
    EXPECT_EQ(graphresult(), grOk);
}

// ---- graphresult and grapherrormsg -------------------------------------------

TEST_F(GraphicsTest, GraphresultReportsOnceThenReadsOk) {
    open(svga16DriverNumber, 1);
    EXPECT_EQ(graphresult(), grInvalidMode);
    EXPECT_EQ(graphresult(), grOk);
    // Driver 3 is not detected, and the error is left unread on purpose. openOk then reads
    // graphresult itself and would fail if the old code were still there.
    open(3, 0);
    openOk(svga16DriverNumber, 0); // a success clears an error not yet read
    EXPECT_EQ(graphresult(), grOk);
}

struct ErrorText {
    int code;
    const char* text;
};

// A plain TEST without the fixture: the texts depend on the code alone, with no driver registered
// or mode opened for them.
TEST(GraphErrorMessage, TextsOfTheCodes) {
    const ErrorText texts[] = {
        {grOk, "No error"},
        {grNoInitGraph, "(BGI) graphics not installed"},
        {grNotDetected, "Graphics hardware not detected"},
        {grFileNotFound, "Device driver file not found"},
        {grInvalidDriver, "Invalid device driver file"},
        {grNoLoadMem, "Not enough memory to load driver"},
        {grInvalidMode, "Invalid graphics mode for selected driver"},
        {grError, "Graphics error"},
        {grIOerror, "Graphics I/O error"},
        {grInvalidVersion, "Invalid File Version Number"},
    };
    for (const ErrorText& entry : texts) EXPECT_STREQ(grapherrormsg(entry.code), entry.text);
    // A code without a text of its own still gets one.
    for (int code : {-15, -99, 7, 1000}) {
        // Null has to be ruled out first, because EXPECT_STRNE takes a null pointer as different
        // from "" and would let it pass.
        ASSERT_NE(grapherrormsg(code), nullptr);
        EXPECT_STRNE(grapherrormsg(code), "");
    }
}

TEST_F(GraphicsTest, CallsAreLoggedInOrder) {
    // The log is shared by the whole process and SetUp does not empty it, so calls from earlier
    // tests could still be in it.
    graphicsCallLog().clear();
    openOk(svga256DriverNumber, 1);
    setfillstyle(SOLID_FILL, 15);
    bar(1, 2, 3, 4);
    closegraph();
    const auto& log = graphicsCallLog();
    // Stops the test on a wrong count, before the entries are indexed. openOk also calls
    // graphresult, so a size of 4 shows that reading the result is not logged.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].operation, "initgraph");
    // The fields hold the arguments in order: a and b are driver and mode here, b is the colour
    // for setfillstyle, and d is the bottom edge for bar.
    EXPECT_EQ(log[0].a, svga256DriverNumber);
    EXPECT_EQ(log[0].b, 1);
    EXPECT_EQ(log[1].operation, "setfillstyle");
    EXPECT_EQ(log[1].b, 15);
    EXPECT_EQ(log[2].operation, "bar");
    EXPECT_EQ(log[2].d, 4);
    EXPECT_EQ(log[3].operation, "closegraph");
}

} // namespace
