// The code page 437 glyphs the terminal shows for each byte of screen memory.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

#include "platform/console/cp437.h"

namespace {

// Checks the table from screen bytes to Unicode glyphs and the lookup back from a glyph to its
// byte. Chosen bytes are compared with known glyphs, then the whole table is walked for control
// characters and column width. Distinct glyphs and the way back are required of the upper half,
// 80h to FFh.
struct GlyphCase {
    int byte;
    char32_t glyph;
};

TEST(Cp437, KnownGlyphs) {
    const GlyphCase cases[] = {
        {0x00, U' '}, // the null cell shows blank
        {0x01, U'☺'}, {0x02, U'☻'},      {0x07, U'•'},
        {0x0A, U'◙'}, {0x0D, U'♪'},      {0x1B, U'←'}, // Esc shows as its arrow, never as an escape
        {0x1F, U'▼'}, {0x20, U' '},      {0x41, U'A'},
        {0x7E, U'~'}, {0x7F, U'⌂'},      {0x80, U'Ç'},
        {0x9E, U'₧'}, {0xB0, U'░'},      {0xB3, U'│'},
        {0xBA, U'║'}, {0xBB, U'╗'},      {0xBC, U'╝'},
        {0xC8, U'╚'}, {0xC9, U'╔'},      {0xCD, U'═'},
        {0xDB, U'█'}, {0xE1, U'ß'},      {0xE6, U'µ'},
        {0xFE, U'■'}, {0xFF, U'\u00A0'}, // the last byte is the no-break space
    };
    for (const GlyphCase& c : cases)
        EXPECT_EQ(cp437ToUnicode[c.byte], c.glyph) << "byte " << std::hex << c.byte;
}

TEST(Cp437, NoByteShowsAsAControlCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t glyph = cp437ToUnicode[byte];
        // The upper control range ends at 9Fh, so the no-break space of byte FFh, which is A0h,
        // passes.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "byte " << byte;
    }
}

TEST(Cp437, EveryGlyphTakesOneColumnInAUtf8Locale) {
    const char* old = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because the next setlocale call may overwrite the string it returned.
    const std::string saved = old ? old : "C";
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437ToUnicode[byte])), 1) << "byte " << byte;
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, GlyphsAboveAsciiAreDistinctAndMapBack) {
    std::set<char32_t> seen;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_TRUE(seen.insert(cp437ToUnicode[byte]).second) << "byte " << byte;
        EXPECT_EQ(cp437HighByteFor(cp437ToUnicode[byte]), byte);
    }
}

TEST(Cp437, LettersOutsideTheCodePageHaveNoByte) {
    // a and ☺ do have bytes, 61h and 01h, but both lie below 80h, where the lookup does not go.
    for (char32_t ch : {U'€', U'ø', U'Ł', U'a', U'☺', U'\u0000'})
        EXPECT_EQ(cp437HighByteFor(ch), -1);
}

} // namespace
