// The run-length, delta-row and ASCII85 codes the printer languages share.
#include <algorithm>
#include <array>

#include "platform/printers/encoders.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace printers {
namespace {
constexpr std::size_t longestRun = 128; // the most one run-length byte covers
constexpr int ascii85LineLength = 75;   // DSC keeps lines under 255; 75 reads well
} // namespace

void appendPackBits(std::span<const uint8_t> data, std::vector<uint8_t>& code) {
    std::size_t at = 0;
    const std::size_t size = data.size();
    while (at < size) {
        // A repeat of three or more is worth a run; shorter ones ride along
        // in the literal stretch.
        std::size_t run = 1;
        while (at + run < size && run < longestRun && data[at + run] == data[at]) ++run;
        if (run >= 3 || (run == 2 && at + run == size)) {
            code.push_back(static_cast<uint8_t>(257 - run));
            code.push_back(data[at]);
            at += run;
            continue;
        }
        std::size_t end = at;
        while (end < size && end - at < longestRun) {
            if (end + 2 < size && data[end] == data[end + 1] && data[end] == data[end + 2]) break;
            ++end;
        }
        code.push_back(static_cast<uint8_t>(end - at - 1));
        code.insert(code.end(), data.begin() + at, data.begin() + end);
        at = end;
    }
}

void appendRepeatPairs(std::span<const uint8_t> data, std::vector<uint8_t>& code) {
    constexpr std::size_t longestPair = 256;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t run = 1;
        while (at + run < data.size() && run < longestPair && data[at + run] == data[at]) ++run;
        code.push_back(static_cast<uint8_t>(run - 1));
        code.push_back(data[at]);
        at += run;
    }
}

void appendDeltaRow(std::span<const uint8_t> row, std::span<const uint8_t> seed,
                    std::vector<uint8_t>& code) {
    constexpr std::size_t longestReplacement = 8; // three bits of count
    constexpr std::size_t offsetEscape = 31;      // five bits of offset; 31 = more follow
    std::size_t at = 0;                           // first byte after the last replacement
    std::size_t scan = 0;
    const std::size_t size = row.size();
    while (scan < size) {
        if (row[scan] == seed[scan]) {
            ++scan;
            continue;
        }
        std::size_t end = scan;
        while (end < size && end - scan < longestReplacement && row[end] != seed[end]) ++end;
        const std::size_t count = end - scan;
        std::size_t offset = scan - at;
        const std::size_t shortOffset = std::min(offset, offsetEscape);
        code.push_back(static_cast<uint8_t>((count - 1) << 5 | shortOffset));
        if (shortOffset == offsetEscape) {
            offset -= offsetEscape;
            while (offset >= 255) {
                code.push_back(255);
                offset -= 255;
            }
            code.push_back(static_cast<uint8_t>(offset));
        }
        code.insert(code.end(), row.begin() + scan, row.begin() + end);
        at = scan = end;
    }
}

void appendAscii85(std::span<const uint8_t> data, std::vector<uint8_t>& text, int& column) {
    auto emit = [&](uint8_t character) {
        text.push_back(character);
        if (++column >= ascii85LineLength) {
            text.push_back('\n');
            column = 0;
        }
    };
    std::size_t at = 0;
    for (; at + 4 <= data.size(); at += 4) {
        uint32_t word = static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 |
                        data[at + 2] << 8 | data[at + 3];
        if (word == 0) {
            emit('z');
            continue;
        }
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + word % 85);
            word /= 85;
        }
        for (char digit : digits) emit(static_cast<uint8_t>(digit));
    }
    const std::size_t left = data.size() - at;
    if (left > 0) {
        // A final group of 1-3 bytes: padded with zeros, written with one
        // digit more than it has bytes.
        uint32_t word = 0;
        for (std::size_t i = 0; i < 4; ++i) word = word << 8 | (i < left ? data[at + i] : 0);
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + word % 85);
            word /= 85;
        }
        for (std::size_t i = 0; i <= left; ++i) emit(static_cast<uint8_t>(digits[i]));
    }
}

namespace {

// Each byte's bits in the opposite order: a mask of eight dots taken first
// dot in the lowest bit becomes the printer's byte, first dot in the highest.
constexpr std::array<uint8_t, 256> reversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (value & 1 << bit) reversed |= 0x80 >> bit;
        table[static_cast<std::size_t>(value)] = static_cast<uint8_t>(reversed);
    }
    return table;
}();

// Eight dots as one word, the first dot in the lowest byte.
uint64_t eightDots(const uint8_t* dots) {
    uint64_t word = 0;
    for (int k = 7; k >= 0; --k) word = word << 8 | dots[k];
    return word;
}

// The low bit of each byte of `word` (all others clear), gathered into one
// byte with the first dot's bit as the most significant: the multiplication
// moves bit 8k to bit 63 - k, and no two of its partial products meet.
uint8_t gatherLowBits(uint64_t word) {
    return static_cast<uint8_t>((word * 0x8040201008040201u) >> 56);
}

constexpr uint64_t lowBitOfEachByte = 0x0101010101010101u;
constexpr uint64_t lowSevenBitsOfEachByte = 0x7F7F7F7F7F7F7F7Fu;

// The byte of `count` (at most 8) dots for a test that turns a word of
// dots into the low bit of each byte; dots past `count` count as paper.
template <typename Test> uint8_t packEight(const uint8_t* dots, int count, Test test) {
    uint8_t padded[8] = {};
    for (int k = 0; k < count; ++k) padded[k] = dots[k];
    return gatherLowBits(test(eightDots(padded)));
}

// Bits from `dots` by `test` (a word of eight dots to the low bit of each
// byte) and, sixteen dots at a time, by `sixteen` (sixteen dots to a mask,
// first dot lowest).
template <typename Test, typename Sixteen>
void packBits(const uint8_t* dots, int count, uint8_t* bits, Test test,
              [[maybe_unused]] Sixteen sixteen) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const unsigned mask = sixteen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + i)));
        bits[i >> 3] = reversedBits[mask & 0xFF];
        bits[(i >> 3) + 1] = reversedBits[mask >> 8 & 0xFF];
    }
#endif
    for (; i + 8 <= count; i += 8) bits[i >> 3] = gatherLowBits(test(eightDots(dots + i)));
    if (i < count) bits[i >> 3] = packEight(dots + i, count - i, test);
}

} // namespace

void packInkBits(const uint8_t* dots, int count, uint8_t* bits) {
    // A byte is ink when any of its bits is: the low seven bits plus 0x7F
    // carry into the top bit unless they are all clear.
    const auto ink = [](uint64_t word) {
        return (((word & lowSevenBitsOfEachByte) + lowSevenBitsOfEachByte) | word) >> 7 &
               lowBitOfEachByte;
    };
#if defined(__SSE2__)
    const auto sixteen = [](__m128i dots) {
        const unsigned paper =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(dots, _mm_setzero_si128())));
        return ~paper & 0xFFFFu;
    };
#else
    const auto sixteen = [](int) { return 0u; };
#endif
    packBits(dots, count, bits, ink, sixteen);
}

void packPlaneBits(const uint8_t* dots, int count, int plane, uint8_t* bits) {
    const auto bit = [plane](uint64_t word) { return word >> plane & lowBitOfEachByte; };
#if defined(__SSE2__)
    // Bit `plane` of each byte moved to its top bit, which movemask takes.
    const __m128i shift = _mm_cvtsi32_si128(7 - plane);
    const auto sixteen = [shift](__m128i dots) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_sll_epi16(dots, shift)));
    };
#else
    const auto sixteen = [](int) { return 0u; };
#endif
    packBits(dots, count, bits, bit, sixteen);
}

} // namespace printers
