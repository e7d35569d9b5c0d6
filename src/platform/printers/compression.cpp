// The run-length, delta-row and ASCII85 codes the printer languages share.
#include <algorithm>
#include <array>
#include <cstring>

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
#if defined(__SSE2__)
        // Sixteen places at a time while none of them starts three alike.
        while (end + 18 <= size && end - at + 16 <= longestRun) {
            const auto* here = reinterpret_cast<const __m128i*>(data.data() + end);
            const __m128i first = _mm_loadu_si128(here);
            const __m128i next =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + end + 1));
            const __m128i third =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + end + 2));
            const int alike = _mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(first, next), _mm_cmpeq_epi8(first, third)));
            if (alike != 0) {
                end += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(alike)));
                break;
            }
            end += 16;
        }
#endif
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
    constexpr std::ptrdiff_t longestPair = 256;
    // At most a pair a byte: room for that first, the pairs written in place.
    const std::size_t before = code.size();
    code.resize(before + 2 * data.size());
    uint8_t* out = code.data() + before;
    const uint8_t* at = data.data();
    const uint8_t* const end = at + data.size();
    while (at < end) {
#if defined(__SSE2__)
        // Sixteen bytes none of which equals the next: sixteen pairs of one.
        if (end - at >= 17) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, next)) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(zero, bytes));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                                 _mm_unpackhi_epi8(zero, bytes));
                out += 32;
                at += 16;
                continue;
            }
        }
#endif
        const uint8_t value = *at;
        const uint8_t* const limit = end - at > longestPair ? at + longestPair : end;
        const uint8_t* run = at + 1;
        while (run < limit && *run == value) ++run;
        *out++ = static_cast<uint8_t>(run - at - 1);
        *out++ = value;
        at = run;
    }
    code.resize(static_cast<std::size_t>(out - code.data()));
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
    // Room for the most the data can take (five digits a group and a line
    // end every 75 characters), the text written in place, the rest cut off.
    const std::size_t before = text.size();
    const std::size_t most = (data.size() / 4 + 1) * 5;
    text.resize(before + most + most / ascii85LineLength + 2);
    uint8_t* out = text.data() + before;
    auto emit = [&](uint8_t character) {
        *out++ = character;
        if (++column >= ascii85LineLength) {
            *out++ = '\n';
            column = 0;
        }
    };
    // The five digits of a group, most significant first. Each quotient is
    // taken from the word itself, so that the five divisions do not wait
    // for one another.
    auto digitsOf = [](uint32_t word, uint8_t* digits) {
        const uint32_t q1 = word / 85, q2 = word / (85 * 85), q3 = word / (85 * 85 * 85),
                       q4 = word / (85u * 85 * 85 * 85);
        digits[0] = static_cast<uint8_t>('!' + q4);
        digits[1] = static_cast<uint8_t>('!' + (q3 - q4 * 85));
        digits[2] = static_cast<uint8_t>('!' + (q2 - q3 * 85));
        digits[3] = static_cast<uint8_t>('!' + (q1 - q2 * 85));
        digits[4] = static_cast<uint8_t>('!' + (word - q1 * 85));
    };
    std::size_t at = 0;
    for (; at + 4 <= data.size(); at += 4) {
        const uint32_t word = static_cast<uint32_t>(data[at]) << 24 | data[at + 1] << 16 |
                              data[at + 2] << 8 | data[at + 3];
        if (word == 0) {
            emit('z');
            continue;
        }
        uint8_t digits[5];
        digitsOf(word, digits);
        if (column + 5 < ascii85LineLength) {
            // The whole group fits on the line: no line end among its digits.
            std::memcpy(out, digits, 5);
            out += 5;
            column += 5;
            continue;
        }
        for (uint8_t digit : digits) emit(digit);
    }
    const std::size_t left = data.size() - at;
    if (left > 0) {
        // A final group of 1-3 bytes: padded with zeros, written with one
        // digit more than it has bytes.
        uint32_t word = 0;
        for (std::size_t i = 0; i < 4; ++i) word = word << 8 | (i < left ? data[at + i] : 0);
        uint8_t digits[5];
        digitsOf(word, digits);
        for (std::size_t i = 0; i <= left; ++i) emit(digits[i]);
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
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
// first dot lowest). Every byte is XORed with `flip` on its way out.
template <typename Test, typename Sixteen>
void packBits(const uint8_t* dots, int count, uint8_t* bits, uint8_t flip, Test test,
              [[maybe_unused]] Sixteen sixteen) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= count; i += 16) {
        const unsigned mask = sixteen(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + i)));
        bits[i >> 3] = reversedBits[mask & 0xFF] ^ flip;
        bits[(i >> 3) + 1] = reversedBits[mask >> 8 & 0xFF] ^ flip;
    }
#endif
    for (; i + 8 <= count; i += 8) bits[i >> 3] = gatherLowBits(test(eightDots(dots + i))) ^ flip;
    if (i < count) bits[i >> 3] = packEight(dots + i, count - i, test) ^ flip;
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
    const auto sixteen = [](__m128i block) {
        const unsigned paper =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
        return ~paper & 0xFFFFu;
    };
#else
    const auto sixteen = [](int) { return 0u; };
#endif
    packBits(dots, count, bits, uint8_t{0}, ink, sixteen);
}

void packPlaneBits(const uint8_t* dots, int count, int plane, uint8_t* bits, bool complement) {
    const auto bit = [plane](uint64_t word) { return word >> plane & lowBitOfEachByte; };
#if defined(__SSE2__)
    // Bit `plane` of each byte moved to its top bit, which movemask takes.
    const __m128i shift = _mm_cvtsi32_si128(7 - plane);
    const auto sixteen = [shift](__m128i block) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_sll_epi16(block, shift)));
    };
#else
    const auto sixteen = [](int) { return 0u; };
#endif
    packBits(dots, count, bits, complement ? uint8_t{0xFF} : uint8_t{0}, bit, sixteen);
}

} // namespace printers
