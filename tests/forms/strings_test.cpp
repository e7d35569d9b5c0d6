// The string routines: trimming, filling, cutting and counting at 1-based
// positions, each as a table of cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/strings.h"

namespace {

// A buffer with room to grow and a guard pattern behind the text.
struct Buffer {
    char bytes[64];
    // The fill comes first, so '#' follows the terminator of the text. A routine that lengthens
    // "ab" to four characters must write its own terminator, or str() would run on into the '#'
    // bytes.
    explicit Buffer(const char* text) {
        std::memset(bytes, '#', sizeof bytes);
        std::strcpy(bytes, text);
    }
    // Reads up to the first zero byte, so whatever lies behind the terminator is not compared.
    std::string str() const { return bytes; }
};

struct InPlaceCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Control characters count as blanks, but code 200 is text. Where char is signed that code is
// negative, so a plain signed comparison with the blank would wrongly drop it.
TEST(Strings, TrimmingAndSqueezing) {
    const InPlaceCase trimLeftCases[] = {
        {"tab then letters", "\tab", "ab"},
        {"blanks only", "   ", ""},
        {"control characters are blanks", "\x01\x1f x y", "x y"},
        {"nothing to trim", "ab ", "ab "},
        {"empty", "", ""},
    };
    for (const auto& c : trimLeftCases) {
        Buffer b(c.input);
        // The same pointer must come back: the text is moved to the front of the buffer instead of
        // the pointer being moved past the blanks.
        EXPECT_EQ(trimLeft(b.bytes), b.bytes);
        EXPECT_EQ(b.str(), c.expected) << "trimLeft: " << c.name;
    }
    const InPlaceCase trimRightCases[] = {
        {"three blanks", "   ", ""},
        {"tabs and newline", "ab\t\r\n ", "ab"},
        {"leading blanks stay", "  ab", "  ab"},
        {"code 200 is text", "a\xc8", "a\xc8"},
        {"empty", "", ""},
    };
    for (const auto& c : trimRightCases) {
        Buffer b(c.input);
        trimRight(b.bytes);
        EXPECT_EQ(b.str(), c.expected) << "trimRight: " << c.name;
    }
    // Blanks go from the middle as well as from the ends. The expected text with code 200 is
    // written as two literals because a hex escape would otherwise take the following b as another
    // digit.
    const InPlaceCase squeezeCases[] = {
        {"digits between blanks and tabs", " 1 2\t3  4\t", "1234"},
        {"code 200 stays", "a \xc8 b",
         "a\xc8"
         "b"},
        {"blanks only", " \t ", ""},
    };
    for (const auto& c : squeezeCases) {
        Buffer b(c.input);
        squeeze(b.bytes);
        EXPECT_EQ(b.str(), c.expected) << "squeeze: " << c.name;
    }
}

struct WidthCase {
    const char* input;
    int16_t n;
    const char* padded;    // padRight and padOrCut
    const char* justified; // rightJustify
};

// The result is n characters long in every row. When "abcdef" is cut to 4, padding on the right
// keeps the start, "abcd", and right justifying keeps the end, "cdef".
TEST(Strings, FixedWidths) {
    // clang-format off
    const WidthCase cases[] = {
        {"abcdef", 4, "abcd", "cdef"},
        {"ab", 4, "ab  ", "  ab"},
        {"abc", 5, "abc  ", "  abc"},
        {"abcd", 4, "abcd", "abcd"},
        {"", 3, "   ", "   "},
        {"abc", 0, "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        Buffer inPlace(c.input);
        padRight(inPlace.bytes, c.n);
        EXPECT_EQ(inPlace.str(), c.padded) << "padRight " << c.input << " " << c.n;

        // Old contents make the row with width 0 meaningful: it must leave an empty text, not
        // "garbage".
        Buffer out("garbage");
        EXPECT_EQ(padOrCut(c.input, out.bytes, c.n), out.bytes);
        EXPECT_EQ(out.str(), c.padded) << "padOrCut " << c.input << " " << c.n;

        Buffer justified("garbage");
        EXPECT_EQ(rightJustify(c.input, justified.bytes, c.n), justified.bytes);
        EXPECT_EQ(justified.str(), c.justified) << "rightJustify " << c.input << " " << c.n;
    }
}

// The number counts repeats, not characters, so "ab" three times gives six. The last call reuses
// the buffer and must end the text at once, or "ababab" would remain.
TEST(Strings, RepeatString) {
    Buffer out("x");
    EXPECT_EQ(std::string(repeatString(" ", out.bytes, 8)), "        ");
    EXPECT_EQ(std::string(repeatString("ab", out.bytes, 3)), "ababab");
    EXPECT_EQ(std::string(repeatString("ab", out.bytes, 0)), "");
}

// Shared by four routines: s is null where nothing is put in, and n is 0 where no count is passed.
struct PositionCase {
    const char* name;
    const char* text;
    const char* s; // inserted or placed
    int16_t p;
    int16_t n;
    const char* expected;
};

// A count beyond the end is cut short, so 10 from position 5 gives "ef". A start behind the text
// or a count below 1 gives an empty result.
TEST(Strings, Substring) {
    // clang-format off
    const PositionCase cases[] = {
        {"from 5 for 10", "abcdef", nullptr, 5, 10, "ef"},
        {"from 7", "abcdef", nullptr, 7, 3, ""},
        {"from 1 for 3", "abcdef", nullptr, 1, 3, "abc"},
        {"count 0", "abcdef", nullptr, 2, 0, ""},
        {"count below 0", "abcdef", nullptr, 2, -1, ""},
        {"exactly the last", "abcdef", nullptr, 6, 1, "f"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Buffer out("garbage");
        EXPECT_EQ(substring(c.text, c.p, c.n, out.bytes), out.bytes);
        EXPECT_EQ(out.str(), c.expected) << c.name;
    }
}

// Inserting and placing differ behind the end of the text. Inserting at 9 in "abc" simply appends,
// while placing at 6 keeps the position and fills 4 and 5 with blanks.
TEST(Strings, InsertDeleteAndPlace) {
    const PositionCase inserts[] = {
        {"at 2 becomes second", "abc", "X", 2, 0, "aXbc"},
        {"at 1 in front", "abc", "XY", 1, 0, "XYabc"},
        {"at 4 appended", "abc", "X", 4, 0, "abcX"},
        {"at 9 appended as well", "abc", "X", 9, 0, "abcX"},
        {"into empty text", "", "X", 1, 0, "X"},
    };
    for (const auto& c : inserts) {
        Buffer b(c.text);
        EXPECT_EQ(insertString(c.s, b.bytes, c.p), b.bytes);
        EXPECT_EQ(b.str(), c.expected) << "insertString " << c.name;
    }
    // A count that runs past the end cuts the text there, and a start behind the last character
    // changes nothing.
    const PositionCase deletes[] = {
        {"at 2 for 2", "abcdef", nullptr, 2, 2, "adef"},
        {"at 5 for 5 cuts", "abcdef", nullptr, 5, 5, "abcd"},
        {"exactly to the end", "abcdef", nullptr, 5, 2, "abcd"},
        {"at 9 nothing", "abcdef", nullptr, 9, 1, "abcdef"},
        {"at 7 nothing", "abcdef", nullptr, 7, 1, "abcdef"},
        {"the last one", "abcdef", nullptr, 6, 1, "abcde"},
    };
    for (const auto& c : deletes) {
        Buffer b(c.text);
        deleteChars(b.bytes, c.p, c.n);
        EXPECT_EQ(b.str(), c.expected) << "deleteChars " << c.name;
    }
    const PositionCase places[] = {
        {"at 2 replaces", "abc", "X", 2, 0, "aXc"},
        {"at 6 fills the gap", "abc", "X", 6, 0, "abc  X"},
        {"at 4 appends", "abc", "X", 4, 0, "abcX"},
        {"a shorter text leaves the rest", "abcdef", "XY", 2, 0, "aXYdef"},
        {"past the old end", "abc", "XYZ", 2, 0, "aXYZ"},
    };
    for (const auto& c : places) {
        Buffer b(c.text);
        EXPECT_EQ(placeAt(c.s, b.bytes, c.p), b.bytes);
        EXPECT_EQ(b.str(), c.expected) << "placeAt " << c.name;
    }
}

TEST(Strings, ReplaceAndSearch) {
    Buffer b(" 42 ");
    replaceChar(' ', '0', b.bytes);
    EXPECT_EQ(b.str(), "0420");

    // Positions start at 1, which leaves 0 free to mean that the character was not found.
    EXPECT_EQ(findChar(',', "5I,0 8000"), 3);
    EXPECT_EQ(findChar('5', "5I,0 8000"), 1);
    EXPECT_EQ(findChar('x', "5I,0 8000"), 0);
    EXPECT_EQ(findChar('a', ""), 0);

    EXPECT_EQ(countChar('.', "1.2.34"), 2);
    EXPECT_EQ(countChar('-', "5"), 0);

    EXPECT_TRUE(hasText(" \t a"));
    EXPECT_TRUE(hasText("\xc8"));
    EXPECT_FALSE(hasText(" \t\x01"));
    EXPECT_FALSE(hasText(""));
}

struct DigitCase {
    const char* s;
    int16_t decimals;
    int16_t intDigits;
    bool allDigits;
};

// Decimals are the digits after the first point, so "1.2.34" has 3, the second point being
// skipped. Signs and letters are skipped too: "-12.5" has 2 integer digits and "12a3" has 3. An
// empty text does not pass as all digits.
TEST(Strings, DigitCounts) {
    // clang-format off
    const DigitCase cases[] = {
        {"1.2.34", 3, 1, false},
        {"-12.5", 1, 2, false},
        {"007", 0, 3, true},
        {".5", 1, 0, false},
        {"3.", 0, 1, false},
        {"", 0, 0, false},
        {"12a3", 0, 3, false},
        {"0", 0, 1, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(countDecimals(c.s), c.decimals) << c.s;
        EXPECT_EQ(countIntDigits(c.s), c.intDigits) << c.s;
        EXPECT_EQ(allDigits(c.s), c.allDigits) << c.s;
    }
}

} // namespace
