// Video detection, the colour scheme file and the direct screen writes.
#include <fstream>
#include <vector>

#include "tui_fixture.h"

namespace {

// Snapshot of the globals initVideo settles, so a test can compare them in one go. currentScheme
// and the constants below fill it by position, so the field order must match theirs.
struct Scheme {
    uint16_t segment;
    uint8_t colour, paper, normal, bright, reverse, black, blue, blinkWhite;
};

Scheme currentScheme() {
    return {videoSegment, isColour,  currentPaper, attrNormal,     attrBright,
            attrReverse,  attrBlack, paperBlue,    paperBlinkWhite};
}

bool operator==(const Scheme& a, const Scheme& b) {
    return a.segment == b.segment && a.colour == b.colour && a.paper == b.paper &&
           a.normal == b.normal && a.bright == b.bright && a.reverse == b.reverse &&
           a.black == b.black && a.blue == b.blue && a.blinkWhite == b.blinkWhite;
}

// GoogleTest finds this by argument lookup when a comparison fails. The int casts matter because a
// uint8_t would be streamed as a character.
void PrintTo(const Scheme& s, std::ostream* os) {
    *os << std::hex << "seg " << s.segment << " colour " << int(s.colour) << " paper "
        << int(s.paper) << " N " << int(s.normal) << " H " << int(s.bright) << " R "
        << int(s.reverse) << " black " << int(s.black) << " blue " << int(s.blue);
}

constexpr Scheme colourDefaults{0xB800, 1, 0x10, 0x17, 0x1F, 0x5F, 0x00, 0x10, 0xF0};
// Only the attributes differ from colourDefaults: segment and colour flag stay as on a colour
// screen, so the three are settled separately.
constexpr Scheme monoOnVga{0xB800, 1, 0x07, 0x07, 0x0F, 0x70, 0x07, 0x07, 0x07};
constexpr Scheme mono{0xB000, 0, 0x07, 0x07, 0x0F, 0x70, 0x07, 0x07, 0x07};

struct VideoCase {
    const char* name;
    uint8_t mode;
    uint8_t activeDisplay;
    Scheme expected;
};

class VideoDetection : public TuiTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoDetection, SettlesSegmentRetraceAndAttributes) {
    const VideoCase& c = GetParam();
    // SetUp has already run initVideo in the starting mode, so mode and display must be set before
    // the second call, which has to replace every value.
    headless::setVideoMode(c.mode);
    headless::setVideoState(true, c.activeDisplay);
    initVideo("");
    EXPECT_EQ(currentScheme(), c.expected) << c.name;
}

// Modes 8, 13 and 15 keep the colour segment and attributes but clear the flag.
Scheme withoutRetrace(Scheme s) {
    s.colour = 0;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, VideoDetection,
    ::testing::Values(VideoCase{"colour text mode 3", 3, 8, colourDefaults},
                      VideoCase{"mode 0", 0, 8, colourDefaults},
                      VideoCase{"mode 3 on a VGA with a mono display", 3, 7, monoOnVga},
                      VideoCase{"monochrome mode 7", 7, 8, mono},
                      VideoCase{"mode 8", 8, 8, withoutRetrace(colourDefaults)},
                      VideoCase{"mode 13", 13, 8, withoutRetrace(colourDefaults)},
                      VideoCase{"mode 15", 15, 8, withoutRetrace(colourDefaults)}));

TEST_F(TuiTest, MissingSchemeFileIsReportedOnRow25WithAPause) {
    // Drops whatever SetUp recorded, since the delay list is compared whole below.
    headless::clearRecords();
    initVideo("mirl.vid");
    EXPECT_EQ(currentScheme(), colourDefaults);
    EXPECT_EQ(headless::textAt(1, 25, 23), "Could not find mirl.vid");
    EXPECT_EQ(headless::attributeAt(1, 25), 0x1F);
    // Column 16 is the first letter of the file name (15 characters precede it), so message and
    // name are both checked for the bright attribute.
    EXPECT_EQ(headless::attributeAt(16, 25), 0x1F);
    EXPECT_EQ(headless::delays(), std::vector<unsigned>{1000});
}

TEST_F(TuiTest, SchemeFileReplacesAllFourteenValues) {
    // All values differ, so two swapped bytes would show. The last one, 0, also differs from the 1
    // that SetUp leaves in isColour.
    const unsigned char bytes[14] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
                                     0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x00};
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // initVideo reads them.
    std::ofstream("mirl.vid", std::ios::binary).write(reinterpret_cast<const char*>(bytes), 14);
    initVideo("mirl.vid");
    const uint8_t got[14] = {attrNormal, attrBright,      attrReverse,  attrBlack,    paperBlue,
                             paperGreen, paperCyan,       paperRed,     paperMagenta, paperBrown,
                             paperGrey,  paperBlinkWhite, currentPaper, isColour};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(got[i], bytes[i]) << "byte " << i;
    EXPECT_EQ(headless::rowText(25), std::string(80, ' ')); // nothing reported
}

// The scratch directory holds no mirl.vid, so an attempt to open it would leave a message on row
// 25 and a delay. The absence of both is the evidence.
TEST_F(TuiTest, MonochromeModeNeverOpensTheSchemeFile) {
    headless::setVideoMode(7);
    headless::clearRecords();
    initVideo("mirl.vid");
    EXPECT_EQ(headless::rowText(25), std::string(80, ' '));
    EXPECT_TRUE(headless::delays().empty());
}

TEST_F(TuiTest, VgaWithMonoDisplayStillReadsTheSchemeFile) {
    // 0x71 is not the 0x07 this display gets by default, so it can only come from the file.
    const unsigned char bytes[14] = {0x71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::ofstream("mirl.vid", std::ios::binary).write(reinterpret_cast<const char*>(bytes), 14);
    headless::setVideoState(true, 7);
    initVideo("mirl.vid");
    EXPECT_EQ(attrNormal, 0x71);
}

// Of 90 characters, 80 fill row 3 and 10 run on to row 4, where column 11 keeps its old attribute.
TEST_F(TuiTest, PutTextWrapsPastColumn80AndEmptyTextWritesNothing) {
    const std::string ninety(90, 'x');
    putText(1, 3, 0x4E, ninety.c_str());
    EXPECT_EQ(headless::rowText(3), std::string(80, 'x'));
    EXPECT_EQ(headless::textAt(1, 4, 11), std::string(10, 'x') + " ");
    EXPECT_EQ(headless::attributeAt(10, 4), 0x4E);
    EXPECT_EQ(headless::attributeAt(11, 4), 0x07);

    putText(5, 5, 0x4E, "");
    EXPECT_EQ(headless::characterAt(5, 5), ' ');
    EXPECT_EQ(headless::attributeAt(5, 5), 0x07);
}

// Arguments are attribute, column, row, width, height. A zero width or height leaves the cells
// alone yet still changes currentPaper; the 2 by 2 fill ends at column 4, row 4.
TEST_F(TuiTest, FillAreaSetsThePaperEvenWhenItWritesNothing) {
    fillArea(0x40, 3, 3, 5, 0);
    EXPECT_EQ(currentPaper, 0x40);
    EXPECT_EQ(headless::attributeAt(3, 3), 0x07);
    fillArea(0x30, 3, 3, 0, 4);
    EXPECT_EQ(currentPaper, 0x30);
    EXPECT_EQ(headless::attributeAt(3, 3), 0x07);
    fillArea(0x20, 3, 3, 2, 2);
    EXPECT_EQ(headless::attributeAt(4, 4), 0x20);
    EXPECT_EQ(headless::attributeAt(5, 4), 0x07);
}

TEST_F(TuiTest, ClearScreenBlanksInWhiteAndHomesTheCursor) {
    putText(10, 10, 0x1F, "text");
    gotoXY(40, 12);
    clearScreen();
    EXPECT_EQ(headless::rowText(10), std::string(80, ' '));
    EXPECT_EQ(headless::attributeAt(10, 10), 0x07);
    EXPECT_EQ(currentPaper, 0x07);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(cursorRow(), 1);
}

TEST_F(TuiTest, HideCursorReturnsTheShapeRestoreCursorPutsBack) {
    biosSetCursorShape(0x0607);
    EXPECT_EQ(hideCursor(), 0x0607);
    // Bit 5 of the high byte (0x20) is the BIOS way to switch the cursor off.
    EXPECT_EQ(biosCursorShape(), 0x2000);
    restoreCursor(0x0607);
    EXPECT_EQ(biosCursorShape(), 0x0607);
}

// Only bits 4 to 6 are replaced: 0x1F keeps 0x0F and gains 0x40, giving 0x4F, while 0x9E keeps
// 0x8E, blink bit included, and gains 0x10.
TEST_F(TuiTest, OnPaperKeepsBlinkAndForegroundOnThePaperInForce) {
    currentPaper = 0x40;
    EXPECT_EQ(onPaper(0x1F), 0x4F);
    currentPaper = 0x10;
    EXPECT_EQ(onPaper(0x9E), 0x9E);
}

} // namespace
