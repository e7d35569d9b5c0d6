// The viewer's search on strings: read in blocks of every small size, so
// that hits and line feeds fall across block edges, against the plain
// search of the whole string.
#include "browse/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>
#include <string>

// How a failing case shows a hit.
void PrintTo(const TextHit& hit, std::ostream* out) {
    *out << "hit at " << hit.offset << ", line from " << hit.lineStart;
}

namespace {

// The stream `bytes` handed out `blockBytes` at a time from `startOffset`.
std::optional<TextHit> search(const std::string& bytes, std::string_view text, bool exact,
                              std::size_t blockBytes, int64_t startOffset = 0,
                              int64_t endOffset = INT64_MAX) {
    std::size_t at = static_cast<std::size_t>(startOffset);
    return findInStream(
        text, exact, startOffset, endOffset,
        [&](uint8_t* into, std::size_t most) {
            const std::size_t count = std::min(most, bytes.size() - at);
            std::copy_n(bytes.data() + at, count, into);
            at += count;
            return count;
        },
        blockBytes);
}

std::string folded(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// What the search must find: the first place of the text at or after the
// start, and the byte after the last line feed before it.
std::optional<TextHit> plainSearch(const std::string& bytes, const std::string& text, bool exact,
                                   std::size_t start) {
    const std::size_t hit =
        exact ? bytes.find(text, start) : folded(bytes).find(folded(text), start);
    if (text.empty() || hit == std::string::npos) return std::nullopt;
    const std::size_t lineFeed = hit == start ? std::string::npos : bytes.rfind('\n', hit - 1);
    const std::size_t lineStart =
        lineFeed == std::string::npos || lineFeed < start ? start : lineFeed + 1;
    return TextHit{int64_t(hit), int64_t(lineStart)};
}

TEST(TextSearch, FindsTheFirstHitAndItsLineAcrossEveryBlockSize) {
    struct Case {
        std::string bytes, text;
        bool exact;
        std::size_t start;
    };
    const Case cases[] = {
        {"one\ntwo\nthree\n", "three", true, 0},
        {"one\ntwo\nthree\n", "THREE", false, 0},
        {"one\ntwo\nthree\n", "THREE", true, 0}, // exactly: not found
        {"abcabc\nabc", "abc", true, 1},         // from a later start
        {"line\n\n\nxneedle", "needle", true, 0},
        {"needle at the start", "needle", true, 0},
        {"\n\nstart after line feeds", "s", true, 0},
        {"a\xE9z A\xC9Z", "a\xC9z", false, 0}, // only a-z fold: \xE9 stays apart
        {"zz\nZz\nzZ", "ZZ", false, 0},
        {"partial nee needl needle", "needle", true, 0},
        {"no hit here", "hits", false, 0},
        {"tail\nend", "end", true, 0},
        {std::string(300, 'a') + "\nb" + std::string(40, 'c'), "bccc", true, 7},
    };
    for (const Case& c : cases)
        for (std::size_t block = 1; block <= 9; ++block)
            EXPECT_EQ(search(c.bytes, c.text, c.exact, block, int64_t(c.start)),
                      plainSearch(c.bytes, c.text, c.exact, c.start))
                << c.text << " in \"" << c.bytes << "\" by blocks of " << block;
}

TEST(TextSearch, RandomTextsMatchThePlainSearch) {
    std::mt19937 random(19);
    const std::string alphabet = "aAbB\n\r.";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 60, ' ');
        for (char& c : bytes) c = alphabet[random() % alphabet.size()];
        std::string text(1 + random() % 4, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        const bool exact = random() % 2 == 0;
        const std::size_t block = 1 + random() % 12;
        const std::size_t start = bytes.empty() ? 0 : random() % bytes.size();
        EXPECT_EQ(search(bytes, text, exact, block, int64_t(start)),
                  plainSearch(bytes, text, exact, start))
            << "\"" << text << "\" in \"" << bytes << "\" from " << start << " by " << block;
    }
}

TEST(TextSearch, NothingForAnEmptyOrOverlongTextOrAHitBeyondTheEnd) {
    const std::string bytes = std::string(400, 'x') + "needle";
    EXPECT_FALSE(search(bytes, "", true, 64));
    EXPECT_FALSE(search(bytes, std::string(256, 'x'), true, 64));
    EXPECT_TRUE(search(bytes, std::string(255, 'x'), true, 64));
    // The stream read no further than the end offset: a hit across it is none.
    EXPECT_FALSE(search(bytes, "needle", true, 7, 0, 403));
    EXPECT_TRUE(search(bytes, "needle", true, 7, 0, 406));
}

} // namespace
