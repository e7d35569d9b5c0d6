// The fast reader of grey depth maps against libpng: the same header, the
// same rows, the same row of refusal and the same verdict on the end, for
// a generated set of every filter, depth, width, compression and chunk
// layout, for every cut and every damaged byte of small pictures (under a
// wrong and under a right CRC), for the chunks around the picture data,
// and for the fuzz corpus. The unfilter's vector code against its scalar
// one.
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>

#include "engine/png_import.h"
#include "engine/unfilter.h"
#include "engine_fixture.h"
#include "support/png_fixture.h"

namespace enginetest {
namespace {

using png_unfilter::filterAverage;
using png_unfilter::filterNone;
using png_unfilter::filterPaeth;
using png_unfilter::filterSub;
using png_unfilter::filterUp;

// What a decoder made of a picture, row by row.
struct Outcome {
    bool opened = false;
    // Stays zeroed when the picture does not open, so two refusals compare equal on every header
    // field.
    ElevationHeader header{};
    std::vector<Bytes> rows; // the samples of every row handed out
    bool endHolds = false;   // every row and the end read well
    // This and endReadFast tell which reader did the work, not what came out of it, so
    // sameDecoding leaves them out and the tests check them separately.
    uint32_t rowsReadFast = 0;
    bool endReadFast = false;
};

// Equal rows means the same number of rows as well as the same samples, so a picture refused at
// row 4 by one reader and at row 5 by the other counts as a difference.
bool sameDecoding(const Outcome& a, const Outcome& b) {
    return a.opened == b.opened && a.header.width == b.header.width &&
           a.header.length == b.header.length && a.header.dataSize == b.header.dataSize &&
           a.header.maxValue == b.header.maxValue && a.rows == b.rows && a.endHolds == b.endHolds;
}

// Reads rows until the header's length is reached or a row is refused. The size of outcome.rows is
// therefore also the row at which decoding stopped, which is what lets sameDecoding compare the
// place of refusal.
Outcome decode(const char* name, PngReading reading) {
    Outcome outcome;
    PngRows rows;
    outcome.opened = rows.open(name, reading);
    if (!outcome.opened) return outcome;
    outcome.header = rows.header;
    // One buffer serves all rows and each is copied into outcome.rows. It holds width times
    // dataSize bytes, so 3000 samples of two bytes need 6000.
    Bytes samples(static_cast<std::size_t>(rows.header.width) * rows.header.dataSize);
    while (static_cast<int>(outcome.rows.size()) < rows.header.length &&
           rows.readSamples(samples.data()))
        outcome.rows.push_back(samples);
    // finish() is called only once every row has been handed out; after a refused row the end
    // counts as bad without being asked for.
    outcome.endHolds = static_cast<int>(outcome.rows.size()) == rows.header.length && rows.finish();
    outcome.rowsReadFast = rows.rowsReadFast();
    outcome.endReadFast = rows.endReadFast();
    return outcome;
}

// How many pictures and rows the two ways were compared on.
struct Tally {
    // The counts of fast rows and fast ends show whether the comparison really exercised the fast
    // reader or mostly set libpng against itself.
    long pictures = 0, rows = 0, fastRows = 0, fastEnds = 0;
    void print(const char* what) const {
        std::cout << what << ": " << pictures << " pictures, " << rows << " rows equal both ways; "
                  << fastRows << " rows and " << fastEnds << " ends read by the fast reader\n";
    }
};

// Decodes the bytes both ways; returns the fast way's outcome.
Outcome expectTheSameBothWays(const Bytes& bytes, Tally& tally) {
    // Every call overwrites the same file, and both decodes read it, so they are sure to see
    // identical bytes.
    writeFile("MAP.PNG", bytes);
    const Outcome reference = decode("MAP.PNG", PngReading::libpngOnly);
    const Outcome fast = decode("MAP.PNG", PngReading::fastest);
    // An EXPECT rather than an ASSERT, because an ASSERT cannot be used in a function that returns
    // a value. After a mismatch the tally still counts the picture, and its rows are those the
    // fast way handed out.
    EXPECT_TRUE(sameDecoding(reference, fast))
        << "libpng: opened " << reference.opened << ", " << reference.rows.size() << " rows, end "
        << reference.endHolds << "; fast: opened " << fast.opened << ", " << fast.rows.size()
        << " rows, end " << fast.endHolds;
    ++tally.pictures;
    tally.rows += static_cast<long>(fast.rows.size());
    tally.fastRows += fast.rowsReadFast;
    tally.fastEnds += fast.endReadFast ? 1 : 0;
    return fast;
}

// A grey PNG made by hand, so that every row's filter, the compression
// and the split into IDAT chunks are the test's to choose.
struct HandMade {
    int width = 1, height = 1, bitDepth = 8;
    // Needs width times height entries, each within the bit depth; filteredRows indexes it as y *
    // width + x.
    std::vector<unsigned> values;  // row by row
    std::vector<uint8_t> filters;  // each row's, cycled
    int level = 6;                 // zlib's
    std::size_t chunkBytes = 8192; // IDAT data a chunk (0: one chunk)
    Bytes afterData;               // compressed bytes appended to the stream
    Bytes beforeEnd;               // chunks between the last IDAT and IEND
};

// Gives the byte a PNG filter subtracts from the raw one. The arguments are whole unfiltered
// bytes, 0 for a neighbour outside the picture.
uint8_t predictor(uint8_t filter, unsigned left, unsigned above, unsigned aboveLeft) {
    switch (filter) {
    case filterSub:
        return static_cast<uint8_t>(left);
    case filterUp:
        return static_cast<uint8_t>(above);
    case filterAverage:
        // The sum is taken in unsigned, wider than a byte: 255 and 254 give 509 / 2 = 254. Wrapped
        // to eight bits first, the sum would be 253 and the result 126.
        return static_cast<uint8_t>((left + above) / 2);
    case filterPaeth: {
        // Paeth picks the neighbour closest to left + above - aboveLeft. For left 10, above 20,
        // aboveLeft 12 the estimate is 18, the distances are 8, 2 and 6, and above is chosen. It
        // must be signed, since the estimate can fall below zero.
        const int p = static_cast<int>(left + above) - static_cast<int>(aboveLeft);
        const int pa = std::abs(p - static_cast<int>(left));
        const int pb = std::abs(p - static_cast<int>(above));
        const int pc = std::abs(p - static_cast<int>(aboveLeft));
        // Ties go to left, then above, then aboveLeft. The order is part of the PNG format;
        // another one would make rows that decoders restore to different samples.
        return static_cast<uint8_t>(pa <= pb && pa <= pc ? left : pb <= pc ? above : aboveLeft);
    }
    default:
        return 0;
    }
}

// The filtered rows, each behind its filter byte.
Bytes filteredRows(const HandMade& m) {
    const int pixelBytes = m.bitDepth / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(m.width) * pixelBytes;
    // The row above the first one counts as all zeros, as PNG defines it, so Up leaves row 0
    // unchanged and Paeth acts there like Sub.
    Bytes raw, above(rowBytes, 0), out;
    for (int y = 0; y < m.height; ++y) {
        raw.clear();
        for (int x = 0; x < m.width; ++x) {
            const unsigned v = m.values[static_cast<std::size_t>(y) * m.width + x];
            // PNG stores 16-bit samples high byte first.
            if (pixelBytes == 2) raw.push_back(static_cast<uint8_t>(v >> 8));
            raw.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        const uint8_t filter = m.filters[static_cast<std::size_t>(y) % m.filters.size()];
        out.push_back(filter);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            // The left neighbour is one whole pixel back, not one byte: at 16 bits a high byte is
            // predicted from a high byte and a low byte from a low one. The first pixel of a row
            // has 0 there.
            const unsigned left = i >= std::size_t(pixelBytes) ? raw[i - pixelBytes] : 0;
            const unsigned aboveLeft = i >= std::size_t(pixelBytes) ? above[i - pixelBytes] : 0;
            // The difference wraps modulo 256, and the decoder's addition wraps it back: raw 3
            // with prediction 250 is stored as 9, and 9 + 250 = 259 becomes 3 again.
            out.push_back(
                static_cast<uint8_t>(raw[i] - predictor(filter, left, above[i], aboveLeft)));
        }
        // The next row is predicted from the raw bytes of this one, not from its filtered ones,
        // since the raw ones are what a decoder has at that point.
        above = raw;
    }
    return out;
}

// Compresses into a buffer of compressBound's worst-case size. compress2 then sets size to the
// bytes really written, and the buffer is cut to that. Level 0 stores the data without compressing
// it.
Bytes zlibStream(const Bytes& data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

// The two must be different vectors, because inserting a vector's own range into itself is
// undefined.
void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// The PNG signature and an IHDR chunk: width and height as big-endian 32-bit words, then five
// single bytes. Nothing is checked, so the bit depth has to match the rows that follow.
Bytes headerChunks(int width, int height, int bitDepth) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    for (const uint32_t word : {uint32_t(width), uint32_t(height)})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(uint8_t(word >> shift));
    // The four zeros after the depth are colour type grey, deflate, the standard filter method and
    // no interlacing.
    append(ihdr, Bytes{uint8_t(bitDepth), 0, 0, 0, 0});
    append(png, pngfixture::makeChunk("IHDR", ihdr));
    return png;
}

// The picture data in chunks of `chunkBytes` (0: one chunk).
Bytes dataChunks(const Bytes& stream, std::size_t chunkBytes) {
    Bytes out;
    const std::size_t step = chunkBytes == 0 ? std::max<std::size_t>(stream.size(), 1) : chunkBytes;
    // The last chunk takes what is left: 250 bytes in steps of 100 become chunks of 100, 100 and
    // 50. An empty stream makes no chunk at all.
    for (std::size_t at = 0; at < stream.size(); at += step)
        append(out, pngfixture::makeChunk(
                        "IDAT", Bytes(stream.begin() + long(at),
                                      stream.begin() + long(std::min(stream.size(), at + step)))));
    return out;
}

// Puts the file together in the order PNG demands: header, picture data, extra chunks, IEND.
// afterData joins the compressed stream before it is split, so it ends up inside the IDAT chunks,
// while beforeEnd must already be complete chunks.
Bytes encode(const HandMade& m) {
    Bytes stream = zlibStream(filteredRows(m), m.level);
    append(stream, m.afterData);
    Bytes png = headerChunks(m.width, m.height, m.bitDepth);
    append(png, dataChunks(stream, m.chunkBytes));
    append(png, m.beforeEnd);
    append(png, pngfixture::makeChunk("IEND", {}));
    return png;
}

// The same arguments give the same samples on each run, because the standard fixes the sequence of
// mt19937 for a seed. At 8 bits, x 10 and y 5 give a hill of (370 + 55) % 256 = 169.
std::vector<unsigned> someValues(int width, int height, int bitDepth, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned> values;
    const unsigned top = bitDepth == 16 ? 65535u : 255u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A smooth hill with noise and steps, as a depth map has.
            const unsigned hill = static_cast<unsigned>((x * 37 + y * 11) % (top + 1));
            // About one sample in four is noise. All bits of top are set, so the mask keeps the
            // noise within the depth while letting it reach every value.
            values.push_back(random() % 4 == 0 ? static_cast<unsigned>(random()) & top : hill);
        }
    return values;
}

// Level and chunk size keep their defaults for the caller to change before encoding. The filter
// list must not be empty, since filteredRows takes the row number modulo its size.
HandMade picture(int width, int height, int bitDepth, std::vector<uint8_t> filters) {
    HandMade m;
    m.width = width;
    m.height = height;
    m.bitDepth = bitDepth;
    m.values = someValues(width, height, bitDepth, static_cast<unsigned>(width * 31 + height));
    m.filters = std::move(filters);
    return m;
}

using PngFastRowsTest = EngineTest;

// Widths from 0 to just under 200 bytes cover empty rows, rows shorter than a vector register and
// every leftover tail behind whole registers. Any random bytes will do as a filtered row, because
// unfiltering is defined for all values.
TEST_F(PngFastRowsTest, TheVectorUnfilterMatchesTheScalarOneForEveryFilterAndWidth) {
    std::mt19937 random(7);
    for (const int pixelBytes : {1, 2})
        for (uint8_t filter = filterNone; filter <= filterPaeth; ++filter)
            for (std::size_t bytes = 0; bytes < 200; bytes += pixelBytes) {
                Bytes above(bytes), row(bytes);
                for (auto& b : above) b = static_cast<uint8_t>(random());
                for (auto& b : row) b = static_cast<uint8_t>(random());
                // Unfiltering works in place, so each of the three ways gets its own copy of the
                // filtered row.
                Bytes scalar = row, vector = row, sse2 = row;
                ASSERT_TRUE(png_unfilter::unfilterRowScalar(filter, scalar.data(), above.data(),
                                                            bytes, pixelBytes));
                ASSERT_TRUE(png_unfilter::unfilterRow(filter, vector.data(), above.data(), bytes,
                                                      pixelBytes));
                ASSERT_TRUE(png_unfilter::unfilterRowSse2(filter, sse2.data(), above.data(), bytes,
                                                          pixelBytes));
                ASSERT_EQ(scalar, vector) << int(filter) << " " << bytes << " " << pixelBytes;
                ASSERT_EQ(scalar, sse2) << int(filter) << " " << bytes << " " << pixelBytes;
            }
    Bytes row(16, 1), above(16, 0);
    // PNG's filter types end at 4. A type beyond that must be refused with the row left untouched.
    EXPECT_FALSE(png_unfilter::unfilterRow(5, row.data(), above.data(), row.size(), 1));
    EXPECT_EQ(row, Bytes(16, 1));
}

TEST_F(PngFastRowsTest, EveryFilterDepthWidthAndChunkLayoutReadsAsLibpngReadsIt) {
    Tally tally;
    const std::vector<std::vector<uint8_t>> filterSets = {
        {filterNone},  {filterSub},
        {filterUp},    {filterAverage},
        {filterPaeth}, {filterPaeth, filterSub, filterNone, filterAverage, filterUp}};
    for (const int bitDepth : {8, 16})
        for (const int width : {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 1000, 4099})
            for (const auto& filters : filterSets) {
                // Five rows are enough for the mixed set to use each of its five filters once.
                HandMade m = picture(width, width < 100 ? 9 : 5, bitDepth, filters);
                SCOPED_TRACE(std::to_string(bitDepth) + " bits, " + std::to_string(width) +
                             " wide, filter " + std::to_string(filters[0]));
                for (const std::size_t chunkBytes :
                     {std::size_t{0}, std::size_t{3}, std::size_t{7}, std::size_t{8192}}) {
                    m.chunkBytes = chunkBytes;
                    // Ties a zlib level to each layout: 7-byte chunks carry stored data, 3-byte
                    // chunks the strongest compression, the other two the quickest. With chunks
                    // this small, the deflate codes and the zlib header or trailer are split
                    // across chunk borders.
                    m.level = chunkBytes == 7 ? 0 : chunkBytes == 3 ? 9 : 1;
                    const Outcome fast = expectTheSameBothWays(encode(m), tally);
                    // Without this check the test would also pass if the fast reader gave up at
                    // once and libpng decoded both times.
                    EXPECT_EQ(fast.rowsReadFast, uint32_t(m.height));
                    EXPECT_TRUE(fast.endReadFast);
                }
            }
    // Large enough to take many batches, one chunk bigger than the input
    // buffer (read twice: once for its CRC).
    for (const int bitDepth : {8, 16}) {
        HandMade m = picture(3000, 200, bitDepth, {filterPaeth, filterSub, filterUp});
        // Stored data keeps the stream as large as the rows: 200 rows of 3001 bytes, over 600,000,
        // at 8 bits and about twice that at 16.
        m.level = 0;
        m.chunkBytes = 0;
        const Outcome fast = expectTheSameBothWays(encode(m), tally);
        EXPECT_EQ(fast.rowsReadFast, 200u);
        EXPECT_TRUE(fast.endReadFast);
    }
    // Pictures libpng itself writes (its adaptive filters, small windows
    // for small pictures).
    for (const int bitDepth : {8, 16})
        for (const int side : {1, 5, 40, 300}) {
            pngfixture::PngPicture p{side,     side,  PNG_COLOR_TYPE_GRAY,
                                     bitDepth, false, someValues(side, side, bitDepth, 3)};
            expectTheSameBothWays(pngfixture::encodePng(p), tally);
        }
    tally.print("generated pictures");
}

// Every cut and every byte flipped of a small picture of several chunks.
TEST_F(PngFastRowsTest, EveryCutAndEveryDamagedByteIsRefusedAtTheRowLibpngRefusesIt) {
    Tally tally;
    for (const int bitDepth : {8, 16}) {
        HandMade m = picture(13, 6, bitDepth, {filterPaeth, filterSub, filterAverage, filterUp});
        m.chunkBytes = 40;
        const Bytes good = encode(m);
        // Starts with an empty file and stops one byte short of the whole one.
        for (std::size_t size = 0; size < good.size(); ++size) {
            SCOPED_TRACE("cut at " + std::to_string(size));
            expectTheSameBothWays(Bytes(good.begin(), good.begin() + long(size)), tally);
        }
        for (std::size_t at = 0; at < good.size(); ++at)
            for (const uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
                SCOPED_TRACE("byte " + std::to_string(at) + " of " + std::to_string(good.size()) +
                             " flipped by " + std::to_string(flip));
                Bytes damaged = good;
                // A flip with a nonzero mask always changes the byte. The chunks are already
                // built, so their stored CRCs stay as they were, and the flips also reach the
                // signature, lengths, types and the CRCs themselves.
                damaged[at] ^= flip;
                expectTheSameBothWays(damaged, tally);
            }
        // Damage inside the compressed data under a right CRC: only the
        // inflate and the unfilter can tell.
        const Bytes stream = zlibStream(filteredRows(m), m.level);
        for (std::size_t at = 0; at < stream.size(); ++at)
            for (const uint8_t flip : {uint8_t{0x01}, uint8_t{0x10}, uint8_t{0xFF}}) {
                SCOPED_TRACE("stream byte " + std::to_string(at) + " of " +
                             std::to_string(stream.size()) + " flipped by " + std::to_string(flip));
                Bytes damagedStream = stream;
                damagedStream[at] ^= flip;
                Bytes png = headerChunks(m.width, m.height, bitDepth);
                // The chunks are made after the damage, so each CRC fits the damaged bytes. No
                // verdict is fixed here; both readers only have to agree.
                append(png, dataChunks(damagedStream, 40));
                append(png, pngfixture::makeChunk("IEND", {}));
                expectTheSameBothWays(png, tally);
            }
    }
    tally.print("cut and damaged pictures");
}

// Damage in the middle of a picture of many batches: the fast reader hands
// out the rows before it, libpng decodes them again and has the last word.
TEST_F(PngFastRowsTest, DamageHalfWayThroughALargePictureIsLibpngsToJudgeFromWhereItStands) {
    Tally tally;
    for (const int bitDepth : {8, 16}) {
        HandMade m =
            picture(2000, 150, bitDepth, {filterSub, filterUp, filterAverage, filterPaeth});
        m.level = 1;
        const Bytes stream = zlibStream(filteredRows(m), m.level);
        const std::size_t middle = stream.size() / 2;
        Bytes png = headerChunks(m.width, m.height, bitDepth);
        const std::size_t dataStart = png.size();
        append(png, dataChunks(stream, 8192));
        append(png, pngfixture::makeChunk("IEND", {}));
        Bytes badCrc = png, cut(png.begin(), png.begin() + long(dataStart + middle));
        badCrc[dataStart + middle + 8] ^= 0x40; // inside a chunk half-way: its CRC fails
        Bytes damagedStream = stream;
        // Changed before the stream is split, so unlike badCrc this picture has matching CRCs
        // throughout.
        damagedStream[middle] ^= 0x5A;
        Bytes badData = headerChunks(m.width, m.height, bitDepth);
        append(badData, dataChunks(damagedStream, 8192));
        append(badData, pngfixture::makeChunk("IEND", {}));
        for (const Bytes* damaged : {&badCrc, &cut, &badData}) {
            const Outcome fast = expectTheSameBothWays(*damaged, tally);
            // Of 150 rows, more than 10 and fewer than 140 must come from the fast reader: it
            // neither hands over at the start nor runs on past the damage.
            EXPECT_GT(fast.rowsReadFast, 10u);
            EXPECT_LT(fast.rowsReadFast, 140u);
            // A wrong CRC or a cut must spoil the end. A changed data byte may still inflate to
            // the full length, so for badData only the agreement with libpng is required.
            EXPECT_FALSE(fast.endHolds && damaged != &badData);
        }
    }
    tally.print("pictures damaged half-way");
}

// Rewrites the two zlib header bytes and leaves the deflate data alone. The low half of the first
// byte is the method, 8 for deflate; the high half is the window's power of two less 8, so 0x08
// means 256 bytes and 0x78 means 32 KB.
Bytes withZlibHeader(Bytes stream, uint8_t method, bool dictionary) {
    stream[0] = method;
    stream[1] = static_cast<uint8_t>((stream[1] & 0xC0) | (dictionary ? 0x20 : 0));
    // Sets the five check bits so that both bytes, read as one number, divide by 31; otherwise
    // that check would refuse the stream before the field under test mattered. For 0x78 and 0x80
    // the remainder is 3, so 28 is added and gives 0x9C. The outer modulo turns 31 into 0 when
    // nothing is needed.
    stream[1] = static_cast<uint8_t>(stream[1] + (31 - (method * 256u + stream[1]) % 31) % 31);
    return stream;
}

TEST_F(PngFastRowsTest, TheStreamsAndChunksAroundThePictureAreTakenAsLibpngTakesThem) {
    Tally tally;
    // Each filtered row is 51 bytes, the filter byte and 50 samples, so the 20 rows make 1020
    // bytes. The cases below count on these sizes.
    const HandMade m = picture(50, 20, 8, {filterSub, filterPaeth});
    const Bytes stream = zlibStream(filteredRows(m), 6);
    const Bytes iend = pngfixture::makeChunk("IEND", {});
    const Bytes top = headerChunks(m.width, m.height, 8);
    auto file = [&](std::initializer_list<Bytes> parts) {
        Bytes png = top;
        for (const Bytes& part : parts) append(png, part);
        return png;
    };
    const Bytes data = dataChunks(stream, 100);
    // A zlib stream ends with its four-byte Adler-32.
    Bytes noAdler(stream.begin(), stream.end() - 4);
    Bytes badAdler = stream;
    badAdler.back() ^= 0x55;
    // Filtered rows that repeat every 300 bytes: distances beyond a
    // 256-byte window.
    const Bytes repeats = zlibStream(
        [] {
            Bytes rows(20 * 51);
            std::mt19937 random(5);
            // Values stay within 0 to 4, so whichever byte lands at the start of a 51-byte row is
            // a valid filter type, and only the window can be the reason for a refusal.
            for (std::size_t k = 0; k < 300; ++k) rows[k] = static_cast<uint8_t>(random() % 5);
            for (std::size_t k = 300; k < rows.size(); ++k) rows[k] = rows[k - 300];
            return rows;
        }(),
        9);
    struct Case {
        const char* name;
        Bytes png;
        bool goodWithLibpng;
    };
    const std::vector<Case> cases = {
        {"the plain picture", file({data, iend}), true},
        {"an IDAT after IEND", file({data, iend, pngfixture::makeChunk("IDAT", {1, 2, 3})}), true},
        {"an empty IDAT between",
         file({dataChunks(Bytes(stream.begin(), stream.begin() + 9), 0),
               pngfixture::makeChunk("IDAT", {}),
               dataChunks(Bytes(stream.begin() + 9, stream.end()), 0), iend}),
         true},
        {"data after the stream",
         file({dataChunks(
                   [&] {
                       Bytes more = stream;
                       append(more, Bytes(300, 0xAB));
                       return more;
                   }(),
                   64),
               iend}),
         true},
        {"an IDAT of junk after the stream's end",
         file({data, pngfixture::makeChunk("IDAT", Bytes(70, 0x33)), iend}), true},
        {"an ancillary chunk after the data",
         file({data, pngfixture::makeChunk("tEXt", {'a', 0, 'b'}), iend}), true},
        {"an ancillary chunk of bad CRC after the data",
         file({data,
               [] {
                   Bytes c = pngfixture::makeChunk("tEXt", {'a', 0, 'b'});
                   c.back() ^= 1;
                   return c;
               }(),
               iend}),
         false},
        {"an unknown critical chunk after the data",
         file({data, pngfixture::makeChunk("ABCD", {1}), iend}), true},
        {"a second header after the data", file({data, Bytes(top.begin() + 8, top.end()), iend}),
         false},
        {"a chunk type that is not letters", file({data, pngfixture::makeChunk("a1cd", {}), iend}),
         false},
        {"a chunk declaring 2 GB after the data, the file ending",
         file({data, Bytes{0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 1, 2, 3}}), false},
        {"a chunk length beyond 31 bits",
         file({data, Bytes{0x80, 0, 0, 0, 't', 'E', 'X', 't'}, iend}), false},
        {"IEND with data", file({data, pngfixture::makeChunk("IEND", {1, 2})}), true},
        {"no IEND", file({data}), false},
        {"a picture chunk between the IDATs",
         file({dataChunks(Bytes(stream.begin(), stream.begin() + 30), 0),
               pngfixture::makeChunk("tEXt", {'a', 0, 'b'}),
               dataChunks(Bytes(stream.begin() + 30, stream.end()), 0), iend}),
         false},
        {"the Adler-32 missing", file({dataChunks(noAdler, 100), iend}), false},
        {"the Adler-32 wrong (not checked)", file({dataChunks(badAdler, 100), iend}), true},
        {"the Adler-32 in an IDAT of its own",
         file({dataChunks(noAdler, 0), dataChunks(Bytes(stream.end() - 4, stream.end()), 0), iend}),
         true},
        {"a 256-byte window", file({dataChunks(withZlibHeader(stream, 0x08, false), 100), iend}),
         false},
        {"a 256-byte window too small for the distances",
         file({dataChunks(withZlibHeader(repeats, 0x08, false), 100), iend}), false},
        {"a preset dictionary", file({dataChunks(withZlibHeader(stream, 0x78, true), 100), iend}),
         false},
        {"a window beyond 32 KB",
         file({dataChunks(withZlibHeader(stream, 0x88, false), 100), iend}), false},
        {"a method other than deflate",
         file({dataChunks(withZlibHeader(stream, 0x77, false), 100), iend}), false},
        {"a stream a row short",
         file({dataChunks(zlibStream(
                              [&] {
                                  Bytes rows = filteredRows(m);
                                  // Drops the last of the 20 rows before compressing, so the
                                  // stream is well formed and ends properly but holds 969 bytes
                                  // instead of 1020.
                                  rows.resize(rows.size() - 51);
                                  return rows;
                              }(),
                              6),
                          100),
               iend}),
         false},
        {"a filter type beyond Paeth",
         file({dataChunks(zlibStream(
                              [&] {
                                  Bytes rows = filteredRows(m);
                                  // Byte 357 is the filter byte of the eighth row; the seven rows
                                  // before it are good.
                                  rows[51 * 7] = 5;
                                  return rows;
                              }(),
                              6),
                          100),
               iend}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome fast = expectTheSameBothWays(c.png, tally);
        // The comparison above only shows that the readers agree; this pins down which verdict
        // they agree on.
        EXPECT_EQ(fast.endHolds, c.goodWithLibpng);
    }
    tally.print("chunk and stream cases");
}

TEST_F(PngFastRowsTest, AChunkDeclaringTwoGigabytesAfterThePictureCostsNoMemory) {
    // The whole picture read by the fast reader, then a text chunk that
    // declares 2 GB and holds 3 MB: read through to its CRC, never kept.
    const HandMade m = picture(64, 8, 8, {filterSub});
    Bytes png = headerChunks(m.width, m.height, 8);
    append(png, dataChunks(zlibStream(filteredRows(m), 6), 0));
    append(png, Bytes{0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'});
    // Adds 3 MB of text, far less than the declared length, so the file ends inside the chunk.
    png.resize(png.size() + (std::size_t{3} << 20), 'x');
    writeFile("HUGE.PNG", png);
    // Runs in a child process, which exits with 0 only if all 8 rows were read fast, the end was
    // refused and peak memory stayed under 256 MB. Linux reports ru_maxrss in kilobytes, so the
    // limit is 256 << 10.
    EXPECT_EXIT(
        {
            const Outcome fast = decode("HUGE.PNG", PngReading::fastest);
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            constexpr long mostKilobytes = 256 << 10;
            std::_Exit(fast.rowsReadFast == 8 && !fast.endHolds && usage.ru_maxrss < mostKilobytes
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PngFastRowsTest, TheFuzzCorpusReadsAsLibpngReadsIt) {
    Tally tally;
    for (const char* folder : {MIRL_PNG_CORPUS, MIRL_PNG_FAST_CORPUS})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            expectTheSameBothWays(readFile(entry.path().string()), tally);
        }
    // Makes sure the comparison was not empty: with no files, or none the fast reader could take,
    // the loop alone would pass.
    EXPECT_GT(tally.fastRows, 0);
    tally.print("fuzz corpus");
}

} // namespace
} // namespace enginetest
