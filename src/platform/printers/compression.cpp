// The run-length, delta-row and ASCII85 codes the printer languages share.
#include <algorithm>

#include "platform/printers/encoders.h"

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

void packInkBits(const uint8_t* dots, int count, uint8_t* bits) {
    const int bytes = (count + 7) / 8;
    std::fill(bits, bits + bytes, 0);
    for (int i = 0; i < count; ++i)
        if (dots[i]) bits[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
}

} // namespace printers
