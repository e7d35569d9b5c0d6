// The shared codes at the edges the pages rarely reach: runs and literal
// stretches around the 128-byte limit, delta offsets needing more bytes,
// and ASCII85 groups of every length (checked by Ghostscript's own filter).
#include <gtest/gtest.h>

#include <random>

#include "decoders.h"
#include "platform/printers/encoders.h"

namespace printertest {
namespace {

std::vector<uint8_t> runsOf(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<uint8_t> data;
    std::mt19937 random(5);
    for (auto [length, value] : runs)
        for (int i = 0; i < length; ++i)
            data.push_back(static_cast<uint8_t>(value < 0 ? random() & 0xFF : value));
    return data;
}

TEST(PackBits, RoundTripsAtTheRunLimits) {
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {7},
        {7, 7},
        runsOf({{127, 0}}),
        runsOf({{128, 0}}),
        runsOf({{129, 0xFF}}),
        runsOf({{300, 0x55}}),
        runsOf({{128, -1}}),
        runsOf({{129, -1}}),
        runsOf({{1, 1}, {2, 2}, {3, 3}, {1, 4}, {2, 5}}),
        runsOf({{200, -1}, {3, 9}, {130, -1}, {2, 8}}),
    };
    for (const auto& data : cases) {
        std::vector<uint8_t> code;
        printers::appendPackBits(data, code);
        std::size_t used = 0;
        EXPECT_EQ(unpackBits(code, used), data) << data.size();
        EXPECT_EQ(used, code.size());
        // Never longer than the data plus one control byte per 128.
        EXPECT_LE(code.size(), data.size() + (data.size() + 127) / 128);
    }
}

// The two run-length codes byte for byte as their rules state them, one
// byte at a time: a run of three or more (or two at the very end) is a run,
// a literal stretch stops before three alike or at 128; pairs cover up to
// 256 alike.
std::vector<uint8_t> packBitsByRule(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> code;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t run = 1;
        while (at + run < data.size() && run < 128 && data[at + run] == data[at]) ++run;
        if (run >= 3 || (run == 2 && at + run == data.size())) {
            code.insert(code.end(), {static_cast<uint8_t>(257 - run), data[at]});
            at += run;
            continue;
        }
        std::size_t end = at;
        while (end < data.size() && end - at < 128 &&
               !(end + 2 < data.size() && data[end] == data[end + 1] && data[end] == data[end + 2]))
            ++end;
        code.push_back(static_cast<uint8_t>(end - at - 1));
        code.insert(code.end(), data.begin() + static_cast<long>(at),
                    data.begin() + static_cast<long>(end));
        at = end;
    }
    return code;
}
std::vector<uint8_t> repeatPairsByRule(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> code;
    for (std::size_t at = 0; at < data.size();) {
        std::size_t run = 1;
        while (at + run < data.size() && run < 256 && data[at + run] == data[at]) ++run;
        code.insert(code.end(), {static_cast<uint8_t>(run - 1), data[at]});
        at += run;
    }
    return code;
}

// Random bytes with repeats of 2 to 300 alike dropped in at random places,
// every length from 0 to 400: the stretches the codes take many bytes at a
// time end wherever they can.
TEST(RunLengthCodes, AreTheBytesTheirRulesGive) {
    std::mt19937 random(11);
    for (std::size_t size = 0; size <= 400; ++size) {
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<uint8_t> data(size);
            for (uint8_t& byte : data)
                byte = static_cast<uint8_t>(random() % (variant == 3 ? 3 : 256));
            for (int repeats = variant; repeats > 0 && size > 0; --repeats) {
                const std::size_t from = random() % size;
                const std::size_t length = std::min<std::size_t>(2 + random() % 299, size - from);
                std::fill_n(data.begin() + static_cast<long>(from), length,
                            static_cast<uint8_t>(random()));
            }
            SCOPED_TRACE(testing::Message() << "size " << size << " variant " << variant);
            std::vector<uint8_t> code = {0xEE}; // codes are appended to what is there
            printers::appendPackBits(data, code);
            std::vector<uint8_t> expected = {0xEE};
            const std::vector<uint8_t> packed = packBitsByRule(data);
            expected.insert(expected.end(), packed.begin(), packed.end());
            EXPECT_EQ(code, expected);
            code = {0xEE};
            printers::appendRepeatPairs(data, code);
            expected = {0xEE};
            const std::vector<uint8_t> pairs = repeatPairsByRule(data);
            expected.insert(expected.end(), pairs.begin(), pairs.end());
            EXPECT_EQ(code, expected);
        }
    }
}

std::string pclRow(const std::vector<uint8_t>& code, int compression) {
    std::string bytes =
        "\x1b*b" + std::to_string(compression) + "M\x1b*b" + std::to_string(code.size()) + "W";
    bytes.append(code.begin(), code.end());
    return bytes;
}

TEST(DeltaRow, OffsetsAndLongChangesDecode) {
    constexpr int rowBytes = 1000;
    std::vector<uint8_t> seed(rowBytes);
    std::mt19937 random(9);
    for (uint8_t& byte : seed) byte = random() & 0xFF;
    // Changes at the start, just under and over the short offset, past one
    // and two extension bytes, a long stretch, and the last byte.
    std::vector<uint8_t> row = seed;
    for (int at : {0, 30, 62, 63, 350, 351, 352, 900, 999}) row[at] ^= 0xFF;
    for (int at = 500; at < 537; ++at) row[at] ^= 0x0F;
    std::vector<uint8_t> seedCode, delta;
    printers::appendPackBits(seed, seedCode);
    printers::appendDeltaRow(row, seed, delta);
    const std::string stream = "\x1b*r" + std::to_string(rowBytes * 8) + "S\x1b*r1A" +
                               pclRow(seedCode, 2) + pclRow(delta, 3) + "\x1b*rB";
    const PclResult decoded = decodePcl(stream);
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.dots.height, 2);
    for (int x = 0; x < rowBytes * 8; ++x)
        ASSERT_EQ(decoded.dots.at(x, 1), (row[x / 8] >> (7 - x % 8)) & 1u) << x;
}

// Dots to bits, first dot in the top bit, against the plain rule, for every
// count around the 8 and 16 dots that are packed at a time, from every start
// in a word, with dots that have only their top or only their bottom bit.
TEST(DotBits, PackInkAndEachPlaneOfAnyCountAndStart) {
    std::mt19937 random(3);
    std::vector<uint8_t> dots(80);
    const uint8_t kinds[] = {0, 0, 0, 1, 0x80, 0xFF, 0x7F, 2, 4, 7};
    for (uint8_t& dot : dots) dot = kinds[random() % std::size(kinds)];
    for (int start = 0; start < 8; ++start)
        for (int count = 0; count + start <= 72; ++count) {
            SCOPED_TRACE(testing::Message() << "start " << start << " count " << count);
            const uint8_t* from = dots.data() + start;
            const std::size_t bytes = static_cast<std::size_t>(count + 7) / 8;
            auto expected = [&](auto dotBit) {
                std::vector<uint8_t> bits(bytes, 0);
                for (int i = 0; i < count; ++i)
                    if (dotBit(from[i])) bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
                return bits;
            };
            std::vector<uint8_t> bits(bytes + 1, 0xA5);
            printers::packInkBits(from, count, bits.data());
            EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + bytes),
                      expected([](uint8_t dot) { return dot != 0; }));
            EXPECT_EQ(bits[bytes], 0xA5) << "written past the last byte";
            for (int plane = 0; plane < 8; ++plane) {
                const auto planeBits =
                    expected([plane](uint8_t dot) { return (dot >> plane & 1) != 0; });
                printers::packPlaneBits(from, count, plane, bits.data());
                EXPECT_EQ(std::vector<uint8_t>(bits.begin(), bits.begin() + bytes), planeBits)
                    << "plane " << plane;
                // The complement: every bit the other way, those past the count set.
                printers::packPlaneBits(from, count, plane, bits.data(), true);
                for (std::size_t k = 0; k < bytes; ++k)
                    EXPECT_EQ(bits[k], static_cast<uint8_t>(~planeBits[k]))
                        << "plane " << plane << " byte " << k;
                EXPECT_EQ(bits[bytes], 0xA5) << "written past the last byte";
            }
        }
}

TEST(Ascii85, EveryFinalGroupLengthDecodesInGhostscript) {
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 77u, 301u}) {
        std::vector<uint8_t> data(length);
        for (std::size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 37 % 251);
        if (length > 8) std::fill(data.begin() + 4, data.begin() + 8, 0); // a 'z' group
        std::vector<uint8_t> text;
        int column = 0;
        printers::appendAscii85(data, text, column);
        const std::string program = "currentfile /ASCII85Decode filter 1000 string readstring\n" +
                                    std::string(text.begin(), text.end()) + "~>\npop print flush\n";
        bool ok = false;
        const std::string decoded = runFilter(
            "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -sstdout=%stdout -", program, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(decoded, std::string(data.begin(), data.end())) << length;
    }
}

} // namespace
} // namespace printertest
