// Windows, frames, shadows, titles, centred and two-colour text, copies.
#include <cstring>
#include <memory>

#include "tui_fixture.h"

namespace {

// The buffer must hold width characters plus the terminator, so width may be 99 at most. The
// returned string is a copy, made before dest goes away.
std::string centred(const char* text, int16_t width) {
    char dest[100];
    return centreText(text, dest, width);
}

// With three spare columns for "abc" one blank goes left and two right, so the odd one lands on
// the right. Text that is too long loses its end.
TEST(CentreText, PadsCutsAndKeepsExactFits) {
    EXPECT_EQ(centred("abc", 6), " abc  ");
    EXPECT_EQ(centred("abcdef", 4), "abcd");
    EXPECT_EQ(centred("abcdef", 6), "abcdef");
    EXPECT_EQ(centred("", 3), "   ");
}

// The brackets are shown and count as hot: "<F1>" takes columns 1 to 4, the rest columns 5 to 9.
TEST_F(TuiTest, PutHotTextShowsTheBracketedPartInTheHotAttribute) {
    putHotText(1, 1, 0x17, 0x1E, "<F1> Help");
    for (int col = 1; col <= 4; ++col) EXPECT_EQ(headless::attributeAt(col, 1), 0x1E) << col;
    for (int col = 5; col <= 9; ++col) EXPECT_EQ(headless::attributeAt(col, 1), 0x17) << col;
    EXPECT_EQ(headless::textAt(1, 1, 9), "<F1> Help");
}

TEST_F(TuiTest, PutHotTextBackToBackKeys) {
    putHotText(1, 1, 0x17, 0x1E, "<A><B>x");
    for (int col = 1; col <= 6; ++col) EXPECT_EQ(headless::attributeAt(col, 1), 0x1E) << col;
    EXPECT_EQ(headless::attributeAt(7, 1), 0x17);
}

// The window spans columns 10 to 29 and rows 5 to 10. A kind of -2 draws the same double frame as
// 2 and adds the shadow.
TEST_F(TuiTest, WindowWithShadowCoversItsFrameAndShadesBelowAndLeft) {
    openWindow(10, 5, 20, 6, -2, "NR", "", 0x30);
    EXPECT_EQ(headless::characterAt(10, 5), 0xC9);
    EXPECT_EQ(headless::characterAt(29, 5), 0xBB);
    EXPECT_EQ(headless::characterAt(10, 10), 0xC8);
    EXPECT_EQ(headless::characterAt(29, 10), 0xBC);
    EXPECT_EQ(headless::characterAt(15, 5), 0xCD);
    EXPECT_EQ(headless::characterAt(10, 7), 0xBA);
    EXPECT_EQ(headless::characterAt(29, 7), 0xBA);
    EXPECT_EQ(headless::attributeAt(15, 7), 0x30); // interior
    EXPECT_EQ(currentPaper, 0x30);
    // Shadow: column 9 rows 6..11, row 11 columns 10..27.
    for (int row = 5; row <= 12; ++row)
        EXPECT_EQ(headless::attributeAt(9, row) == 0x08, row >= 6 && row <= 11) << row;
    // Comparing two truth values also proves where the shadow ends: columns 28 and 29 must not
    // carry 0x08.
    for (int col = 9; col <= 29; ++col)
        EXPECT_EQ(headless::attributeAt(col, 11) == 0x08, col >= 9 && col <= 27) << col;
    // Frame: the N foreground on the window's paper (B800h screen).
    EXPECT_EQ(headless::attributeAt(10, 5), (0x17 & 0x0F) | 0x30);
}

// On a B800h screen the frame would take the window's paper, giving 0x7F here. On the monochrome
// segment the bright attribute is used unchanged, so 0x0F is expected.
TEST_F(TuiTest, FrameAttributeIsTheStyleAttributeOnAMonochromeSegment) {
    headless::setVideoMode(7);
    initVideo("");
    attrBright = 0x0F;
    openWindow(10, 5, 20, 6, 1, "HN", "", 0x70);
    EXPECT_EQ(headless::attributeAt(10, 5), 0x0F);
    EXPECT_EQ(headless::characterAt(10, 5), 0xDA);
}

struct TitleCase {
    const char* style;
    // Column of the blank in front of the title, as the title is padded to " ab ".
    int column;
};

class WindowTitle : public TuiTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WindowTitle, TwoLetterTitleIsPlacedByTheThirdStyleLetter) {
    openWindow(10, 5, 20, 6, -2, GetParam().style, "ab", 0x10);
    EXPECT_EQ(headless::textAt(GetParam().column, 5, 4), " ab ");
    EXPECT_EQ(headless::attributeAt(GetParam().column, 5), attrReverse);
}

// In a window over columns 10 to 29, left starts at 10 + 2 = 12, right ends at column 27, and the
// centre is 10 + (20 - 4) / 2 = 18. A missing or unknown third letter centres.
INSTANTIATE_TEST_SUITE_P(Places, WindowTitle,
                         ::testing::Values(TitleCase{"NRL", 12}, TitleCase{"NRR", 24},
                                           TitleCase{"NR", 18}, TitleCase{"NRx", 18}));

TEST_F(TuiTest, BlankOrEmptyTitleLeavesTheTopLineWhole) {
    // Tabs and control characters count as blank, so the third title is as empty as the first.
    for (const char* title : {"", "   ", "\t \x01"}) {
        openWindow(10, 5, 20, 6, 2, "NR", title, 0x10);
        EXPECT_EQ(headless::textAt(10, 5, 20), "\xC9" + std::string(18, '\xCD') + "\xBB")
            << '"' << title << '"';
    }
}

TEST_F(TuiTest, TitleIsTrimmedOfBlanksAndControlsBeforeItIsPadded) {
    openWindow(1, 1, 30, 5, 2, "NN", "  Help \x02 ", 0x10);
    // The padded " Help " is 6 wide and starts at column 13. The two frame characters after it
    // show that the trailing blanks and control character are gone.
    EXPECT_EQ(headless::textAt(1 + (30 - 6) / 2, 1, 8), " Help \xCD\xCD");
}

TEST_F(TuiTest, EveryFrameKindDrawsItsCharacters) {
    // Indexed by frame kind. A window 3 wide shows just left corner, line and right corner, and
    // each pass draws over the last.
    const char* const expected[] = {"\xB0\xB0\xB0", "\xDA\xC4\xBF", "\xC9\xCD\xBB",
                                    "+-+",          "+=+",          "***"};
    for (int kind = 0; kind <= 5; ++kind) {
        openWindow(1, 1, 3, 3, static_cast<int16_t>(kind), "NN", "", 0x10);
        EXPECT_EQ(headless::textAt(1, 1, 3), expected[kind]) << kind;
    }
}

TEST_F(TuiTest, SaveAndRestoreRectPutTheCellsBack) {
    putText(5, 5, 0x1E, "hello");
    putText(5, 6, 0x2E, "world");
    // Five columns by two rows, with two bytes a cell for character and attribute.
    uint8_t buffer[5 * 2 * 2];
    saveRect(5, 5, 5, 2, buffer);
    // Wipes the whole screen, so the text can only come back from the buffer.
    fillArea(0x07, 1, 1, 80, 25);
    restoreRect(5, 5, 5, 2, buffer);
    EXPECT_EQ(headless::textAt(5, 5, 5), "hello");
    EXPECT_EQ(headless::textAt(5, 6, 5), "world");
    EXPECT_EQ(headless::attributeAt(9, 6), 0x2E);
    EXPECT_EQ(headless::characterAt(10, 5), ' ');
}

TEST_F(TuiTest, SaveAndRestoreScreenRoundTrip) {
    putText(1, 1, 0x1E, "top");
    // Ends in column 80 of row 25, the very last cell, so a copy that stops short would be
    // noticed.
    putText(78, 25, 0x4F, "end");
    auto saved = std::make_unique<ScreenSave>();
    saveScreen(saved.get());
    clearScreen();
    restoreScreen(saved.get());
    EXPECT_EQ(headless::textAt(1, 1, 3), "top");
    EXPECT_EQ(headless::textAt(78, 25, 3), "end");
    EXPECT_EQ(headless::attributeAt(80, 25), 0x4F);
}

TEST_F(TuiTest, CopyScreenBytesHandlesOverlapBothWays) {
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Source comes first, then destination. A plain forward loop would read bytes it had just
    // written and give 1, 2, 1, 2, 1, 2 at the front.
    copyScreenBytes(bytes, bytes + 2, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8),
              (std::vector<uint8_t>{1, 2, 1, 2, 3, 4, 7, 8}));
    uint8_t more[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The opposite overlap: here a backward loop would spoil the source and give 5, 6, 5, 6
    // instead of 3, 4, 5, 6.
    copyScreenBytes(more + 2, more, 4);
    EXPECT_EQ(std::vector<uint8_t>(more, more + 8), (std::vector<uint8_t>{3, 4, 5, 6, 5, 6, 7, 8}));
    // A count of zero must copy nothing: more[1] stays 4 although the source byte is 3.
    copyScreenBytes(more, more + 1, 0);
    EXPECT_EQ(more[1], 4);
}

TEST_F(TuiTest, ShadeAreaChangesAttributesOnly) {
    putText(3, 3, 0x1E, "abc");
    // Two columns by one row, so column 5 keeps its attribute.
    shadeArea(0x70, 3, 3, 2, 1);
    EXPECT_EQ(headless::textAt(3, 3, 3), "abc");
    EXPECT_EQ(headless::attributeAt(3, 3), 0x70);
    EXPECT_EQ(headless::attributeAt(4, 3), 0x70);
    EXPECT_EQ(headless::attributeAt(5, 3), 0x1E);
}

TEST_F(TuiTest, PrintAtFormatsAndCutsAt129Characters) {
    printAt(3, 16, 0x17, "Width    : %d", 320);
    EXPECT_EQ(headless::textAt(3, 16, 14), "Width    : 320");
    const std::string longText(200, 'y');
    // Blanks rows 1 and 2 so that the cell after the cut is known to be a space.
    putText(1, 1, 0x07, std::string(160, ' ').c_str());
    printAt(1, 1, 0x17, "%s", longText.c_str());
    // Of 129 characters 80 fill row 1 and 49 reach row 2, leaving column 50 blank.
    EXPECT_EQ(headless::textAt(1, 2, 50), std::string(49, 'y') + " ");
}

} // namespace
