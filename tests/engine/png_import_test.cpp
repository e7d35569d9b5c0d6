// The PNG import: every colour type and depth to the expected samples, the
// refusals (truncated, bad checksums, not a PNG) leaving no output, and the
// progress window's screen area given back.
#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/colour_png.h"
#include "engine/png_import.h"
#include "engine/texture_tile.h"
#include "engine_fixture.h"
#include "platform/console/backend.h"
#include "platform/dos/dos_seams.h"
#include "support/png_fixture.h"
#include "tui/windows.h"

namespace enginetest {
namespace {

using pngfixture::PngPicture;
using PngImportTest = EngineTest;

// One picture and the elevation file it must turn into. The conversion test uses all fields; the
// row decoder test takes only the picture and compares against whatever the import wrote.
struct ConversionCase {
    const char* name;
    PngPicture picture;
    // Bytes per sample in the output: 2 goes with a maximum of 32767, for 16-bit grey halved, and
    // 1 goes with 255 for the other kinds.
    int dataSize;
    int maxValue;
    std::vector<int> samples; // worked out by hand from the values
};

// Luminance by hand: 0.299 R + 0.587 G + 0.114 B, rounded.
//   (255,0,0) 76.245 -> 76    (0,255,0) 149.685 -> 150   (0,0,255) 29.07 -> 29
//   (10,200,30) 123.81 -> 124 (128,64,32) 79.488 -> 79   (1,1,1) -> 1
const std::vector<ConversionCase>& conversionCases() {
    // Built once and handed out by reference. Halving drops the remainder, so 65535 gives 32767
    // and 1 gives 0; 4-bit 5 widens to 5 * 17 = 85. The 21-sample row leaves five samples over
    // after a group of sixteen. Colour with 16 bits comes down to 8 before the luminance, so 200 *
    // 257 counts as 200. In the first palette case the values are indices: 2 picks (10,200,30),
    // hence 124, and its transparency changes nothing.
    static const std::vector<ConversionCase> cases = {
        {"8-bit grey as it is",
         {3, 2, PNG_COLOR_TYPE_GRAY, 8, false, {0, 1, 127, 128, 254, 255}},
         1,
         255,
         {0, 1, 127, 128, 254, 255}},
        {"16-bit grey halved",
         {3, 2, PNG_COLOR_TYPE_GRAY, 16, false, {0, 1, 2, 40000, 65534, 65535}},
         2,
         32767,
         {0, 0, 1, 20000, 32767, 32767}},
        {"16-bit grey halved sixteen at a time, then the rest",
         {21, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0,     1,     255,   256,   257,   32767, 32768,
                                                  32769, 40000, 65280, 65534, 65535, 4660,  43981,
                                                  1,     2,     3,     65535, 65533, 12345, 54321}},
         2,
         32767,
         {0,     0,    127,   128, 128, 16383, 16384, 16384, 20000, 32640, 32767,
          32767, 2330, 21990, 0,   1,   1,     32767, 32766, 6172,  27160}},
        {"1-bit grey to 0 and 255",
         {9, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0, 1, 1, 0, 0, 0, 0, 1, 1}},
         1,
         255,
         {0, 255, 255, 0, 0, 0, 0, 255, 255}},
        {"4-bit grey widened",
         {3, 1, PNG_COLOR_TYPE_GRAY, 4, false, {0, 5, 15}},
         1,
         255,
         {0, 85, 255}},
        {"grey with alpha ignores alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {200, 0, 17, 255}},
         1,
         255,
         {200, 17}},
        {"16-bit grey with alpha halved",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {1000, 0, 65535, 12}},
         2,
         32767,
         {500, 32767}},
        {"colour by luminance",
         {3,
          2,
          PNG_COLOR_TYPE_RGB,
          8,
          false,
          {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 200, 30, 128, 64, 32, 1, 1, 1}},
         1,
         255,
         {76, 150, 29, 124, 79, 1}},
        {"16-bit colour with alpha by luminance",
         {2,
          1,
          PNG_COLOR_TYPE_RGB_ALPHA,
          16,
          false,
          {65535, 0, 0, 0, 10 * 257, 200 * 257, 30 * 257, 65535}},
         1,
         255,
         {76, 124}},
        {"palette with transparency by luminance",
         {4,
          1,
          PNG_COLOR_TYPE_PALETTE,
          8,
          false,
          {2, 0, 1, 2},
          {{255, 0, 0}, {128, 64, 32}, {10, 200, 30}},
          {0, 128}},
         1,
         255,
         {124, 76, 79, 124}},
        {"2-bit palette",
         {3,
          1,
          PNG_COLOR_TYPE_PALETTE,
          2,
          false,
          {3, 1, 0},
          {{0, 0, 0}, {0, 255, 0}, {9, 9, 9}, {255, 255, 255}}},
         1,
         255,
         {255, 150, 0}},
        {"interlaced grey",
         {5, 5, PNG_COLOR_TYPE_GRAY, 8, true, {0,  1,  2,  3,  4,  10, 11, 12, 13, 14, 20, 21, 22,
                                               23, 24, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44}},
         1,
         255,
         {0,  1,  2,  3,  4,  10, 11, 12, 13, 14, 20, 21, 22,
          23, 24, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44}},
    };
    return cases;
}

TEST_F(PngImportTest, EveryKindOfPictureBecomesTheExpectedElevationFile) {
    for (const ConversionCase& c : conversionCases()) {
        SCOPED_TRACE(c.name);
        pngfixture::writePng("MAP.PNG", c.picture);
        // The same two file names serve every case, each overwriting the last. A failed import
        // leaves the whole test here, since the comparison below would otherwise read a stale or
        // absent file.
        ASSERT_EQ(importPng("MAP.PNG", "temp.raw"), 1);
        // Compares the complete file, so a wrong size, sample width or maximum fails the case just
        // as a wrong sample does.
        EXPECT_EQ(readFile("temp.raw"), elevationBytes(c.picture.width, c.picture.height,
                                                       c.dataSize, c.maxValue, c.samples));
    }
}

TEST_F(PngImportTest, ALargePictureComesOutWholeWhateverPiecesItIsWrittenIn) {
    // 4100 samples a row: the rows go out a few at a time, the last piece short.
    constexpr int width = 4100, height = 37;
    std::vector<unsigned> values;
    std::vector<int> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Neighbours differ by 7 along a row and by 13 down a column, so a piece dropped,
            // repeated or shifted by a sample changes the bytes. At x = 3, y = 2 the value is 21 +
            // 26 = 47 and the expected sample 23.
            values.push_back(static_cast<unsigned>((x * 7 + y * 13) % 65536));
            samples.push_back(((x * 7 + y * 13) % 65536) / 2);
        }
    pngfixture::writePng("BIG.PNG", {width, height, PNG_COLOR_TYPE_GRAY, 16, false, values});
    ASSERT_EQ(importPng("BIG.PNG", "temp.raw"), 1);
    EXPECT_TRUE(readFile("temp.raw") == elevationBytes(width, height, 2, 32767, samples));
}

// A quit signal during the passes of an interlaced picture, before any
// line is shown, ends the program at the next row read: the picture's
// 20th read asks for the quit, its 60th would show the import went on.
int picturesReads = 0;
// Counts the reads of the interlaced picture and returns 0 on every path, so its only effects are
// the quit request and the early exit. Reads of other files and other operations are not counted.
int quitAtTheTwentiethRead(dos::Operation operation, const std::string& path) {
    if (operation != dos::Operation::read || !path.ends_with("LACED.PNG")) return 0;
    ++picturesReads;
    if (picturesReads == 20) requestQuit(SIGTERM);
    // 99 differs both from 0, the code for an import that returned, and from 128 + SIGTERM, so the
    // failure message tells which of the two went wrong.
    if (picturesReads == 60) std::_Exit(99);
    return 0;
}

TEST_F(PngImportTest, AQuitSignalEndsTheImportOfAnInterlacedPictureAtTheNextRow) {
    constexpr int width = 512, height = 512;
    std::vector<unsigned> values;
    uint32_t noise = 12345; // incompressible rows: many reads
    for (int k = 0; k < width * height; ++k) {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, which the generator relies on. The top
        // eight bits are taken because the low bits of such a generator repeat after short
        // periods; they also fit an 8-bit sample.
        noise = noise * 1103515245u + 12345u;
        values.push_back(noise >> 24);
    }
    pngfixture::writePng("LACED.PNG", {width, height, PNG_COLOR_TYPE_GRAY, 8, true, values});
    // The statement runs in a child process, so the fault hook, the read counter and the pending
    // quit end with it and cannot reach later tests. Reaching the exit with 0 means the import
    // returned instead of ending the program.
    EXPECT_EXIT(
        {
            dos::setFaultHook(quitAtTheTwentiethRead);
            importPng("LACED.PNG", "temp.raw");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST_F(PngImportTest, ThePictureImportKnowsAPngByItsSignatureWhateverItsName) {
    pngfixture::writePng("DEPTH.PCX", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {9, 99}});
    EXPECT_TRUE(isPngFile("DEPTH.PCX"));
    ASSERT_EQ(importPicture("DEPTH.PCX", "temp.raw"), 1);
    EXPECT_EQ(readFile("temp.raw"), elevationBytes(2, 1, 1, 255, {9, 99}));
    // A signature wrong only in its eighth byte, which should be 10. A check that stopped after
    // the letters PNG would accept it.
    writeFile("NOTPNG.PNG", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 0});
    EXPECT_FALSE(isPngFile("NOTPNG.PNG"));
    EXPECT_FALSE(isPngFile("MISSING.PNG"));
}

// One damaged file and the name shown when it is not refused. The import and the row decoder are
// both run over the same list.
struct Damage {
    const char* name;
    Bytes bytes;
};

// A 16 x 16 16-bit picture damaged in every way the decoder must refuse.
std::vector<Damage> damagedPictures() {
    PngPicture picture{16, 16, PNG_COLOR_TYPE_GRAY, 16, false, {}};
    // The largest value is 255 * 251 = 64005, so all of them fit 16 bits without wrapping.
    for (int k = 0; k < 256; ++k) picture.values.push_back(static_cast<unsigned>(k * 251));
    const Bytes good = pngfixture::encodePng(picture);
    // The offsets point at a chunk's length field. The type follows at +4, the data at +8, and the
    // four checksum bytes come after the data, which is what the sums below count on.
    const std::size_t ihdr = pngfixture::chunkOffset(good, "IHDR");
    const std::size_t idat = pngfixture::chunkOffset(good, "IDAT");
    const std::size_t iend = pngfixture::chunkOffset(good, "IEND");
    EXPECT_NE(idat, std::string::npos);
    std::vector<Damage> damages;
    // The first `size` bytes of the good file, as a copy.
    auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
    damages.push_back({"signature only", cut(8)});
    // Twelve bytes on are the length, the type and only the first four of the header's thirteen
    // data bytes.
    damages.push_back({"cut inside the header chunk", cut(ihdr + 12)});
    damages.push_back({"cut inside the image data", cut(idat + 20)});
    // The image data and its checksum are whole here, so every row decodes and only the missing
    // end gives the damage away. This entry must stay fourth: the decoder test picks it by index
    // 3.
    damages.push_back({"cut before the end chunk", cut(iend)});
    Bytes badImageCrc = good;
    // Holds as long as the image data chunk stands directly before the end chunk.
    badImageCrc[iend - 1] ^= 0x01; // the last byte of the IDAT checksum
    damages.push_back({"bad checksum of the image data", badImageCrc});
    Bytes badHeaderCrc = good;
    // Length and type take 8 bytes and the data 13, so +3 reaches the last byte of the header's
    // checksum.
    badHeaderCrc[ihdr + 8 + 13 + 3] ^= 0x80;
    damages.push_back({"bad checksum of the header", badHeaderCrc});
    Bytes badData = good;
    badData[idat + 8 + 4] ^= 0xFF; // inside the compressed data, checksum left wrong too
    damages.push_back({"damaged image data", badData});
    // The compressed data cut in half under a checksum made for the half:
    // only the decoder can tell (the zlib check value is not looked at).
    const std::size_t idatLength = iend - idat - 12;
    // Put together from three parts: everything before the image data, a new chunk holding the
    // first half of the compressed bytes, and the end chunk as it was. The chunk layout stays
    // correct throughout, so checking lengths and checksums finds nothing.
    Bytes halfStream(good.begin(), good.begin() + long(idat));
    const Bytes halfData(good.begin() + long(idat + 8),
                         good.begin() + long(idat + 8 + idatLength / 2));
    const Bytes halfChunk = pngfixture::makeChunk("IDAT", halfData);
    halfStream.insert(halfStream.end(), halfChunk.begin(), halfChunk.end());
    halfStream.insert(halfStream.end(), good.begin() + long(iend), good.end());
    damages.push_back({"compressed data cut short under a right checksum", halfStream});
    return damages;
}

TEST_F(PngImportTest, DamagedPicturesAreRefusedAndLeaveNoOutput) {
    for (const Damage& d : damagedPictures()) {
        SCOPED_TRACE(d.name);
        // Without this file the check below would also pass for an import that merely never
        // created its output.
        writeFile("temp.raw", Bytes{1, 2, 3}); // a file from before goes too
        writeFile("MAP.PNG", d.bytes);
        EXPECT_EQ(importPng("MAP.PNG", "temp.raw"), 0);
        EXPECT_FALSE(std::filesystem::exists("temp.raw"));
    }
}

TEST_F(PngImportTest, TheDecodersRowsAreTheRowsOfTheImportedFile) {
    std::vector<PngPicture> pictures;
    for (const ConversionCase& c : conversionCases()) pictures.push_back(c.picture);
    PngPicture wide{4100, 9, PNG_COLOR_TYPE_GRAY, 16, false, {}};
    // The multiplier is odd, so the values scatter over the 16-bit range: 0, 40503, 15470 and so
    // on. The product is a plain int and peaks at 36899 * 40503, about 1.49 billion; a picture of
    // more than 53021 samples would overflow it.
    for (int k = 0; k < 4100 * 9; ++k)
        wide.values.push_back(static_cast<unsigned>(k * 40503 % 65536));
    pictures.push_back(wide);
    for (const PngPicture& picture : pictures) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        pngfixture::writePng("MAP.PNG", picture);
        ASSERT_EQ(importPng("MAP.PNG", "temp.raw"), 1);
        // Asks for rows exactly as wide as the picture, only two cells wide, and five cells wider
        // than the picture. Each width opens a decoder of its own, because rows are read in order
        // from the top.
        for (const int cells : {picture.width, 2, picture.width + 5}) {
            PngRows decoded;
            ASSERT_TRUE(decoded.open("MAP.PNG"));
            expectTheRowsOfTheFile(decoded, "temp.raw", cells);
        }
    }
}

TEST_F(PngImportTest, TheDecoderRefusesEveryDamagedPictureTheImportRefuses) {
    for (const Damage& d : damagedPictures()) {
        SCOPED_TRACE(d.name);
        writeFile("MAP.PNG", d.bytes);
        PngRows rows;
        bool good = rows.open("MAP.PNG");
        std::vector<int16_t> row(16);
        // The header is looked at only after a successful open, and the loop stops at the first
        // row refused. Damage may therefore show at the opening, in a row or, when all rows come
        // through, in finish.
        for (int y = 0; good && y < rows.header.length; ++y) good = rows.readRow(row.data(), 16);
        EXPECT_FALSE(good && rows.finish());
        // A decoder that has refused once must go on refusing: asking for another row and
        // finishing again may not turn into a success.
        EXPECT_FALSE(rows.readRow(row.data(), 16) && rows.finish());
    }
    // The damage that shows only after the rows a plot reads is found by finish.
    const Bytes cut = damagedPictures()[3].bytes; // cut before the end chunk
    writeFile("MAP.PNG", cut);
    PngRows rows;
    ASSERT_TRUE(rows.open("MAP.PNG"));
    std::vector<int16_t> row(16);
    // Only one of the sixteen rows is read, and it is intact, so the failure has to come from
    // finish.
    EXPECT_TRUE(rows.readRow(row.data(), 16));
    EXPECT_FALSE(rows.finish());
}

TEST_F(PngImportTest, ThePictureMustFitAnElevationFile) {
    // 32768 columns of one bit: the header's width cannot hold it.
    PngPicture wide{32768, 1, PNG_COLOR_TYPE_GRAY, 1, false, std::vector<unsigned>(32768, 1)};
    pngfixture::writePng("WIDE.PNG", wide);
    EXPECT_EQ(importPng("WIDE.PNG", "temp.raw"), 0);
    EXPECT_FALSE(std::filesystem::exists("temp.raw"));
}

// `chunk` put in right after the header chunk of `png`.
Bytes withChunkAfterHeader(const Bytes& png, const Bytes& chunk) {
    // The header chunk is 13 bytes of data and 12 of length, type and checksum, so the new chunk
    // normally goes in at 8 + 25 = 33. Called repeatedly, this puts the latest chunk first.
    const std::size_t afterHeader = pngfixture::chunkOffset(png, "IHDR") + 12 + 13;
    Bytes bytes(png.begin(), png.begin() + long(afterHeader));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    bytes.insert(bytes.end(), png.begin() + long(afterHeader), png.end());
    return bytes;
}

// 141 bytes: a 1 x 1 picture's signature and header, then a text chunk that
// declares 2 GB and ends after 100.
Bytes twoGigabyteTextPng() {
    const Bytes picture = pngfixture::encodePng({1, 1, PNG_COLOR_TYPE_GRAY, 8, false, {5}});
    std::string text = "Comment";
    text.push_back('\0');
    text.resize(100, 'x');
    // The last argument is the length written into the chunk in place of the real 100. It lies
    // just under the format's limit of 2147483647, so the number alone does not make the chunk
    // invalid.
    Bytes chunk = pngfixture::makeChunk("tEXt", Bytes(text.begin(), text.end()), 0x7FFFFFF0u);
    chunk.resize(chunk.size() - 4); // no checksum: the file ends inside the data
    Bytes hostile = withChunkAfterHeader(picture, chunk);
    // Takes off as many bytes as the picture has from its image data on, so the file ends with the
    // hundredth text byte.
    hostile.resize(hostile.size() - (picture.size() - pngfixture::chunkOffset(picture, "IDAT")));
    return hostile;
}

// Whether the process's peak memory so far is below a quarter gigabyte.
bool peakBelowQuarterGigabyte() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 262144, as Linux reports the peak in kilobytes. The peak never falls during a process's
    // life, so the answer is about one import only in a process that did little else.
    constexpr long mostKilobytes = 256 << 10;
    return usage.ru_maxrss < mostKilobytes;
}

TEST_F(PngImportTest, AChunkDeclaringTwoGigabytesCostsNoMoreThanThePicture) {
    const Bytes hostile = twoGigabyteTextPng();
    // 8 for the signature, 25 for the header chunk, 8 for the text chunk's length and type, and
    // 100 of its data.
    ASSERT_EQ(hostile.size(), 141u);
    writeFile("HUGE.PNG", hostile);
    // In a process of its own, whose peak memory is the import's.
    EXPECT_EXIT(
        {
            const bool refused =
                importPng("HUGE.PNG", "temp.raw") == 0 && !std::filesystem::exists("temp.raw");
            std::_Exit(refused && peakBelowQuarterGigabyte() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The texture and the colour picture of a stereogram read the same file
// within the same bound, and refuse it with their reasons.
TEST_F(PngImportTest, EveryPngReaderBoundsTheChunksBesideThePicture) {
    writeFile("HUGE.PNG", twoGigabyteTextPng());
    const std::vector<std::pair<const char*, std::function<bool(std::string*)>>> readers = {
        {"texture",
         [](std::string* why) {
             TextureTile tile;
             return loadTextureTile("HUGE.PNG", tile, why);
         }},
        {"colour picture", [](std::string* why) {
             ColourPicture picture;
             return readColourPng("HUGE.PNG", picture, why);
         }}};
    // Each reader gets its own child process, so that the peak of the first cannot count against
    // the second. The reason must name the file, or the child exits with 1.
    for (const auto& [name, read] : readers) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(
            {
                std::string why;
                const bool refused = !read(&why) && why.find("HUGE.PNG") != std::string::npos;
                std::_Exit(refused && peakBelowQuarterGigabyte() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Large and many chunks beside the picture are dropped, the picture read
// as it is without them.
TEST_F(PngImportTest, TheColourReadersSkipLargeChunksAndReadThePicture) {
    const PngPicture picture{2, 1, PNG_COLOR_TYPE_RGB, 8, false, {10, 20, 30, 200, 100, 50}};
    Bytes withChunks = pngfixture::encodePng(picture);
    // The small first letter marks a chunk as ancillary in the PNG format, which lets a reader
    // pass over a type it does not know.
    withChunks = withChunkAfterHeader(withChunks, pngfixture::makeChunk("prVt", Bytes(100000, 7)));
    for (int k = 0; k < 40; ++k)
        withChunks = withChunkAfterHeader(
            withChunks, pngfixture::makeChunk("tEXt", Bytes{'C', 0, static_cast<uint8_t>(k)}));
    writeFile("NOTES.PNG", withChunks);
    // One number per pixel, red in the highest of the three bytes: 10, 20, 30 is 0x0A141E and 200,
    // 100, 50 is 0xC86432.
    const std::vector<uint32_t> expected = {0x0A141E, 0xC86432};
    TextureTile tile;
    std::string why;
    ASSERT_TRUE(loadTextureTile("NOTES.PNG", tile, &why)) << why;
    EXPECT_EQ(tile.pixels, expected);
    ColourPicture colours;
    ASSERT_TRUE(readColourPng("NOTES.PNG", colours, &why)) << why;
    EXPECT_EQ(colours.colours, expected);
}

TEST_F(PngImportTest, ChunksBesideThePictureAreSkippedUnread) {
    const Bytes picture = pngfixture::encodePng({2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {9, 99}});
    Bytes withChunks = picture;
    // The zero byte is appended as a char because a literal with a zero inside would be cut off
    // there. It separates the keyword from the text.
    const std::string comment = std::string("Comment") + '\0' + "made by hand";
    // Every chunk gets a correct checksum from makeChunk, so only the contents of the compressed
    // ones are nonsense. A reader that tried to unpack them would meet data that does not inflate.
    for (const auto& [type, data] :
         {std::pair{"tEXt", Bytes(comment.begin(), comment.end())},
          std::pair{"zTXt", Bytes{'C', 0, 0, 1, 2, 3}}, // not even deflate data
          std::pair{"iCCP", Bytes{'p', 0, 0, 9, 9}}, std::pair{"prVt", Bytes(5000, 7)}})
        withChunks = withChunkAfterHeader(withChunks, pngfixture::makeChunk(type, data));
    writeFile("NOTES.PNG", withChunks);
    ASSERT_EQ(importPng("NOTES.PNG", "temp.raw"), 1);
    EXPECT_EQ(readFile("temp.raw"), elevationBytes(2, 1, 1, 255, {9, 99}));
}

// Notes row 12 each time the screen is pushed to the display.
struct ProgressSpy final : ConsoleBackend {
    std::vector<std::string> rows;
    // Takes the 21 characters from column 30, the width of the window's message. Since every flush
    // adds an entry, the expected list also fixes how many there are.
    void flush() override { rows.push_back(headless::textAt(30, 12, 21)); }
};

TEST_F(PngImportTest, TheProgressWindowShowsEachLineAndGivesTheScreenBack) {
    // Starts two columns left of where the spy reads and runs beneath it, so a window that did not
    // put its area back would leave its message over this text.
    putText(28, 12, attrReverse, "under the window");
    ScreenSave before;
    saveScreen(&before);
    pngfixture::writePng("MAP.PNG", {2, 3, PNG_COLOR_TYPE_GRAY, 8, false, {1, 2, 3, 4, 5, 6}});
    // The signature is right and a single byte follows, so the import gets past recognising the
    // file and fails at the header.
    writeFile("BAD.PNG", Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0});
    ProgressSpy spy;
    setConsoleBackend(&spy);
    const int16_t result = importPng("MAP.PNG", "temp.raw");
    // Done before the result is checked: a failed ASSERT returns at once, and the backend would
    // then still point at the spy, a local that is gone.
    setConsoleBackend(nullptr);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(spy.rows,
              (std::vector<std::string>{"   Opening file...   ", "Processing Line:    1",
                                        "Processing Line:    2", "Processing Line:    3"}));
    // The three ways out of the import: a picture read to the end, one refused after its
    // signature, and a file that does not exist. Each must leave the screen as it was saved.
    for (const char* name : {"MAP.PNG", "BAD.PNG", "NONE.PNG"}) {
        importPng(name, "temp.raw");
        ScreenSave after;
        saveScreen(&after);
        EXPECT_EQ(std::memcmp(before.cells, after.cells, sizeof before.cells), 0) << name;
    }
}

} // namespace
} // namespace enginetest
