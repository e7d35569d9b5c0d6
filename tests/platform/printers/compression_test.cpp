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
