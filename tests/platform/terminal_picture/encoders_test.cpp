// The encoders on frames of random dots: what libsixel decodes from the
// sixel bands, and what the kitty commands carry, is the frame through its
// palette, every dot a scale x scale block, for whole pictures and for a
// band that starts inside a sixel line.
#include <gtest/gtest.h>
#include <sixel.h>

#include <cstdlib>
#include <random>

#include "kitty_decoder.h"
#include "platform/terminal_picture/picture_encoders.h"

namespace {

constexpr std::size_t chunkCharactersOfKitty = 4096;

// Sixel colours are percentages, so one level is 2.55 of 255 and rounding to it is off by at most
// 1.275. Rounding back to a whole byte can add a little more, but the difference stays within 2.
constexpr int sixelTolerance = 2; // percent levels come back within 1.3 of the palette's

// The same seed gives the same dots with every standard library, because the output of mt19937 is
// fixed by the C++ standard. `colours` must be 1 to 256: zero would divide by zero, and more would
// not fit the byte of a dot.
FrameBuffer randomFrame(int width, int height, int colours, unsigned seed) {
    FrameBuffer frame;
    frame.reset(width, height, colours);
    std::mt19937 generator(seed);
    for (uint8_t& dot : frame.pixels) dot = static_cast<uint8_t>(generator() % colours);
    return frame;
}

struct Band {
    int scale;
    // Counted in scaled rows, not frame rows: at scale 2, rows 7 to 19 come from frame rows 3 to
    // 9.
    int firstRow;
    int rowCount; // 0: the whole scaled picture
};

struct Case {
    int width, height, colours;
    // A function, so the palette is fetched only when a test calls it, not while this table is
    // initialised.
    const Palette& (*palette)();
    Band band;
};

// The whole pictures have 23, 46, 19 and 57 scaled rows, none a multiple of six, so their last
// sixel line is partly filled. The last case is a single row, scaled row 20, which is frame row 20
// / 3 = 6.
const Case cases[] = {
    {37, 23, 2, monochromePalette, {1, 0, 0}},    {37, 23, 16, egaPalette, {2, 0, 0}},
    {41, 19, 256, vgaDefaultPalette, {1, 0, 0}},  {41, 19, 256, vgaDefaultPalette, {3, 0, 0}},
    {50, 30, 256, vgaDefaultPalette, {2, 7, 13}}, // a band inside a sixel line
    {50, 30, 16, egaPalette, {3, 20, 1}},
};

// The largest difference in any one of the three colour bytes: 0x102030 against 0x112033 gives 3.
uint32_t channelDistance(uint32_t a, uint32_t b) {
    uint32_t worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Both bytes become int before the subtraction, since an unsigned difference would wrap
        // round when b's channel is the larger.
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        worst = std::max<uint32_t>(worst, static_cast<uint32_t>(std::abs(d)));
    }
    return worst;
}

TEST(PictureEncoders, SixelBandsDecodeToTheFrame) {
    sixel_allocator_t* allocator = nullptr;
    ASSERT_EQ(sixel_allocator_new(&allocator, nullptr, nullptr, nullptr, nullptr), SIXEL_OK);
    // One encoder serves all the cases, so anything it wrongly kept from a frame of another size
    // or palette would show up in the next.
    SixelEncoder encoder;
    std::string out;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " " << c.colours << " colours, scale "
                     << c.band.scale << ", rows " << c.band.firstRow << "+" << c.band.rowCount);
        const FrameBuffer frame = randomFrame(c.width, c.height, c.colours, 7);
        const int rows = c.band.rowCount ? c.band.rowCount : c.height * c.band.scale;
        out.clear();
        encoder.encodeBand(frame, c.palette(), c.band.scale, c.band.firstRow, rows, out);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test for the DCS introducer.
        ASSERT_EQ(out.rfind("\033P", 0), 0u);

        unsigned char* pixels = nullptr;
        unsigned char* palette = nullptr;
        int width = 0, height = 0, colours = 0;
        // libsixel allocates both buffers through `allocator`: one palette index per dot, and
        // three bytes, red first, per colour.
        ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(out.data()),
                                   static_cast<int>(out.size()), &pixels, &width, &height, &palette,
                                   &colours, allocator),
                  SIXEL_OK);
        EXPECT_EQ(width, c.width * c.band.scale);
        // A band of 13 rows takes three sixel lines, room for 18 dots, yet the decoded height must
        // be 13.
        EXPECT_EQ(height, rows);
        int wrong = 0;
        // The smaller height keeps frame.at() inside the frame if too many rows were decoded.
        // Stopping at five wrong dots keeps a broken band from flooding the log.
        for (int y = 0; y < std::min(height, rows) && wrong < 5; ++y)
            for (int x = 0; x < width && wrong < 5; ++x) {
                const int index = pixels[y * width + x];
                const uint32_t shown = uint32_t{palette[index * 3]} << 16 |
                                       uint32_t{palette[index * 3 + 1]} << 8 |
                                       palette[index * 3 + 2];
                // firstRow is added before dividing: with scale 2 and firstRow 7, y = 1 is frame
                // row 8 / 2 = 4, while 7 / 2 + 1 / 2 would give 3.
                const uint32_t wanted =
                    c.palette()[frame.at(x / c.band.scale, (c.band.firstRow + y) / c.band.scale)];
                if (channelDistance(shown, wanted) > sixelTolerance) {
                    ADD_FAILURE() << "dot " << x << "," << y << " shows " << std::hex << shown
                                  << ", the frame has " << wanted;
                    ++wrong;
                }
            }
        sixel_allocator_free(allocator, pixels);
        sixel_allocator_free(allocator, palette);
    }
    sixel_allocator_unref(allocator);
}

// Every dot of the decoded image is the frame's, `scale` times enlarged,
// from scaled row `firstRow` on.
void expectImageShows(const KittyImage& image, const FrameBuffer& frame, const Palette& palette,
                      int scale, int firstRow) {
    int wrong = 0;
    for (int y = 0; y < image.height && wrong < 5; ++y)
        for (int x = 0; x < image.width && wrong < 5; ++x) {
            // Nothing checks this index, so callers first assert that rgb holds width x height x 3
            // bytes.
            const uint8_t* rgb = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            const uint32_t shown = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
            // Compared without tolerance, because PNG and zlib are lossless and carry full bytes.
            if (shown != palette[frame.at(x / scale, (firstRow + y) / scale)]) {
                ADD_FAILURE() << "dot " << x << "," << y;
                ++wrong;
            }
        }
}

TEST(PictureEncoders, KittyBandsCarryTheFrameExactlyInChunks) {
    KittyEncoder encoder;
    std::string out;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " scale " << c.band.scale);
        const FrameBuffer frame = randomFrame(c.width, c.height, c.colours, 11);
        const int rows = c.band.rowCount ? c.band.rowCount : c.height * c.band.scale;
        out.clear();
        encoder.encodeBand(frame, c.palette(), c.band.scale, c.band.firstRow, rows, 77, out);
        const KittyOutput decoded = decodeKitty(out);
        ASSERT_EQ(decoded.images.size(), 1u);
        const KittyImage& image = decoded.images[0];
        // Also false when the base64 or the decompression failed, not just for a badly cut chunk.
        EXPECT_TRUE(image.chunksValid);
        EXPECT_EQ(image.keys.at("f"), encoder.lastFormat() == KittyFormat::png ? "100" : "24");
        EXPECT_EQ(image.keys.at("i"), "77");
        EXPECT_EQ(image.keys.at("q"), "2") << "a reply would reach the keys";
        EXPECT_EQ(image.keys.at("C"), "1") << "the cursor must stay";
        // These three are ASSERTs because expectImageShows indexes the frame and the RGB by these
        // sizes.
        ASSERT_EQ(image.width, c.width * c.band.scale);
        ASSERT_EQ(image.height, rows);
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width) * rows * 3);
        expectImageShows(image, frame, c.palette(), c.band.scale, c.band.firstRow);
    }
}

TEST(PictureEncoders, LargeKittyBandGoesOutInManyChunks) {
    KittyEncoder encoder;
    std::string out;
    // Random dots of 256 colours hardly compress: 64000 of them need about 64000 bytes, some 85000
    // base64 characters, or about 21 chunks.
    const FrameBuffer frame = randomFrame(320, 200, 256, 3);
    encoder.encodeBand(frame, vgaDefaultPalette(), 1, 0, 200, 1, out);
    const KittyOutput decoded = decodeKitty(out);
    ASSERT_EQ(decoded.images.size(), 1u);
    EXPECT_TRUE(decoded.images[0].chunksValid);
    EXPECT_TRUE(decoded.images[0].everyChunkQuiet) << "a chunk's reply would reach the keys";
    EXPECT_GT(out.size(), 4u * chunkCharactersOfKitty);
    EXPECT_EQ(decoded.images[0].rgb.size(), 320u * 200 * 3);
}

// Both packings decode to the frame; the smaller one is sent, far below the
// raw RGB of before (3 bytes a dot).
TEST(PictureEncoders, KittyBandsGoCompressedInTheSmallerPacking) {
    const struct {
        const char* name;
        int colours;
        int scale;
        // Limits are fractions of the raw RGB. Two colours at scale 1 may take 30720 / 12 = 2560
        // bytes, twice the 1280 that one bit a dot needs.
        std::size_t mostBytes; // of the payload, for a 320x32 band
    } packings[] = {
        {"two colours (0 and 15)", 2, 1, 320u * 32 * 3 / 12},
        {"two colours enlarged", 2, 3, 960u * 32 * 3 / 30},
        {"256 colours", 256, 1, 320u * 32 * 3 / 2},
    };
    KittyEncoder encoder;
    for (const auto& c : packings) {
        SCOPED_TRACE(c.name);
        FrameBuffer frame = randomFrame(320, 32, c.colours, 5);
        // The frame then holds index 15 although it was made for two colours, so the packing has
        // to cope with two indices that are not neighbours.
        if (c.colours == 2)
            for (uint8_t& dot : frame.pixels) dot = dot ? 15 : 0;
        std::string out;
        const int rows = 32;
        encoder.encodeBand(frame, vgaDefaultPalette(), c.scale, 0, rows, 9, out);
        const KittyOutput decoded = decodeKitty(out);
        ASSERT_EQ(decoded.images.size(), 1u);
        const KittyImage& image = decoded.images[0];
        ASSERT_TRUE(image.chunksValid);
        // payloadBytes is counted after base64 is undone, so the limit is on compressed bytes, not
        // characters sent.
        EXPECT_LE(image.payloadBytes, c.mostBytes);
        ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(image.width) * rows * 3);
        // At scale 3 the 32 scaled rows cover only frame rows 0 to 10, the last of them cut after
        // two of its three rows.
        expectImageShows(image, frame, vgaDefaultPalette(), c.scale, 0);
    }
}

} // namespace
