// The elevation file's header and row readers and the name test.
#include "engine_fixture.h"

namespace enginetest {
namespace {

using ElevationFileTest = EngineTest;

// A plain TEST, since the check works on the name alone and needs no scratch directory, console or
// display.
TEST(IsRawFileName, LooksAtTheLastComponentsExtensionExactly) {
    struct Case {
        const char* name;
        bool raw;
    };
    // Only an upper-case ".RAW" that ends the last component counts. Both slashes end a component,
    // so the dot in "DIR.RAW/PICTURE" belongs to the directory, and "MAPS.RAW/" leaves an empty
    // last component. An empty base, as in ".RAW", still qualifies.
    const Case cases[] = {
        {"PICTURE.RAW", true},
        {"PICTURE.PCX", false},
        {"PICTURE", false},
        {"PICTURE.raw", false},
        {"DIR.RAW\\PICTURE", false},
        {"DIR.RAW/PICTURE", false},
        {"C:\\MAPS\\HILL.RAW", true},
        {"A.B.RAW", true},
        {"HILL.RAWX", false},
        {".RAW", true},
        {"", false},
        {"HILL.RA", false},
        {"C:HILL.RAW", true},
        {"MAPS.RAW/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isRawFileName(c.name), c.raw) << c.name;
}

TEST_F(ElevationFileTest, HeaderIsFourLittleEndianSignedWords) {
    // The negative width goes out as the bytes FE FF, so it comes back as -2 only if the word is
    // read as signed. With no samples the file is just the 8 header bytes.
    writeFile("h.raw", elevationBytes(-2, 300, 2, 32767, {}));
    FILE* file = dos::fopen("h.raw", "rb");
    ASSERT_NE(file, nullptr);
    // Start values that differ from the file's, so that a field left unset would fail.
    ElevationHeader header{1, 2, 3, 4};
    EXPECT_EQ(readElevationHeader(file, &header), 1);
    EXPECT_EQ(header.width, -2);
    EXPECT_EQ(header.length, 300);
    EXPECT_EQ(header.dataSize, 2);
    EXPECT_EQ(header.maxValue, 32767);
    dos::fclose(file);
}

TEST_F(ElevationFileTest, ShortHeaderKeepsTheFieldsThatWereNotRead) {
    struct Case {
        std::size_t bytes;
        ElevationHeader expected;
    };
    // A field changes only once both of its bytes are there: 5 bytes hold two whole words and half
    // of the third, so width and length become 640 and 480 while dataSize stays 33.
    const Case cases[] = {
        {0, {11, 22, 33, 44}},   {1, {11, 22, 33, 44}},  {2, {640, 22, 33, 44}},
        {5, {640, 480, 33, 44}}, {6, {640, 480, 2, 44}},
    };
    for (const Case& c : cases) {
        Bytes bytes = elevationBytes(640, 480, 2, 999, {});
        bytes.resize(c.bytes);
        writeFile("short.raw", bytes);
        FILE* file = dos::fopen("short.raw", "rb");
        ASSERT_NE(file, nullptr);
        ElevationHeader header{11, 22, 33, 44};
        EXPECT_EQ(readElevationHeader(file, &header), 0) << c.bytes;
        EXPECT_EQ(header.width, c.expected.width) << c.bytes;
        EXPECT_EQ(header.length, c.expected.length) << c.bytes;
        EXPECT_EQ(header.dataSize, c.expected.dataSize) << c.bytes;
        EXPECT_EQ(header.maxValue, c.expected.maxValue) << c.bytes;
        dos::fclose(file);
    }
}

// Reads `rows` rows of `width` samples after the header, starting from a
// row buffer filled with `fill`.
std::vector<std::vector<int16_t>> readRows(const Bytes& bytes, int width, int rows, int dataSize,
                                           int16_t fill = 5555, int cells = 16000) {
    writeFile("rows.raw", bytes);
    FILE* file = dos::fopen("rows.raw", "rb");
    std::vector<std::vector<int16_t>> result;
    // A failed open gives no rows at all, whereas a file that is too short still gives `rows` of
    // them.
    if (!file) return result;
    ElevationHeader header{};
    readElevationHeader(file, &header);
    // The four spare cells keep `fill` unless a read runs past the width.
    std::vector<int16_t> row(static_cast<std::size_t>(width) + 4, fill);
    // One buffer serves all rows and is not refilled between them, so cells that a read leaves
    // alone show the previous row's values in the copy.
    for (int r = 0; r < rows; ++r) {
        readElevationRow(file, row.data(), static_cast<int16_t>(width),
                         static_cast<int16_t>(dataSize), cells);
        result.push_back(row);
    }
    dos::fclose(file);
    return result;
}

TEST_F(ElevationFileTest, EveryDataSizeButTwoReadsOneUnsignedBytePerSample) {
    // elevationBytes also writes one byte per sample for these sizes, so the file matches what the
    // reader takes.
    for (int dataSize : {0, 1, 3, -1, 255}) {
        const auto rows =
            readRows(elevationBytes(3, 2, dataSize, 255, {0, 200, 255, 7, 8, 9}), 3, 2, dataSize);
        ASSERT_EQ(rows.size(), 2u);
        // 200 and 255 would turn negative if the bytes were read as signed; the fourth cell is the
        // first spare one.
        EXPECT_EQ((std::vector<int16_t>(rows[0].begin(), rows[0].begin() + 4)),
                  (std::vector<int16_t>{0, 200, 255, 5555}))
            << dataSize;
        EXPECT_EQ((std::vector<int16_t>(rows[1].begin(), rows[1].begin() + 3)),
                  (std::vector<int16_t>{7, 8, 9}))
            << dataSize;
    }
}

TEST_F(ElevationFileTest, SixteenBitSamplesAreSignedLittleEndian) {
    const auto rows = readRows(elevationBytes(4, 1, 2, 1000, {0, 1000, -1, 32767}), 4, 1, 2);
    EXPECT_EQ((std::vector<int16_t>(rows[0].begin(), rows[0].begin() + 5)),
              (std::vector<int16_t>{0, 1000, -1, 32767, 5555}));
}

TEST_F(ElevationFileTest, EightBitRowsPastTheEndReadAsMinusOne) {
    // Header only: every row is -1.
    auto rows = readRows(elevationBytes(3, 2, 1, 255, {}), 3, 2, 1);
    // No byte sample can give -1, and the buffer started at 5555, so the reader itself must have
    // stored these.
    for (const auto& row : rows)
        EXPECT_EQ((std::vector<int16_t>(row.begin(), row.begin() + 3)),
                  (std::vector<int16_t>{-1, -1, -1}));
    // Two samples, then the end.
    rows = readRows(elevationBytes(3, 1, 1, 255, {4, 5}), 3, 1, 1);
    EXPECT_EQ((std::vector<int16_t>(rows[0].begin(), rows[0].begin() + 3)),
              (std::vector<int16_t>{4, 5, -1}));
}

TEST_F(ElevationFileTest, SixteenBitRowsPastTheEndKeepThePreviousCells) {
    Bytes bytes = elevationBytes(3, 2, 2, 255, {10, 20, 30, 40});
    bytes.push_back(0x7F); // half a sample: not taken
    // Four whole samples fill row 0 and one cell of row 1; the third row is asked for with nothing
    // left to take.
    const auto rows = readRows(bytes, 3, 3, 2);
    EXPECT_EQ((std::vector<int16_t>(rows[0].begin(), rows[0].begin() + 3)),
              (std::vector<int16_t>{10, 20, 30}));
    // 20 and 30 are left over from row 0 in the shared buffer.
    EXPECT_EQ((std::vector<int16_t>(rows[1].begin(), rows[1].begin() + 3)),
              (std::vector<int16_t>{40, 20, 30}));
    EXPECT_EQ((std::vector<int16_t>(rows[2].begin(), rows[2].begin() + 3)),
              (std::vector<int16_t>{40, 20, 30}));
}

TEST_F(ElevationFileTest, RowsLongerThanTheCellsAreCutAndTheFileStaysInStep) {
    for (int dataSize : {1, 2}) {
        const auto map = makeMap(3000, 2, [](int x, int y) { return (x + y) % 250; });
        const auto rows =
            readRows(elevationBytes(3000, 2, dataSize, 255, map), 3000, 2, dataSize, -7, 1500);
        ASSERT_EQ(rows.size(), 2u);
        // Sample (0, 1) is 1. Had the 1500 cut samples of row 0 not been passed over, this cell
        // would hold sample (1500, 0), which is 0.
        EXPECT_EQ(rows[1][0], 1) << dataSize;
        EXPECT_EQ(rows[1][1499], 1500 % 250) << dataSize;
        // The first cell beyond the limit keeps the fill, a value the map's 0..249 cannot produce.
        EXPECT_EQ(rows[1][1500], -7) << dataSize;
    }
}

TEST_F(ElevationFileTest, NegativeWidthReadsNothing) {
    writeFile("neg.raw", elevationBytes(2, 1, 1, 255, {1, 2}));
    FILE* file = dos::fopen("neg.raw", "rb");
    ASSERT_NE(file, nullptr);
    ElevationHeader header{};
    readElevationHeader(file, &header);
    int16_t cells[4] = {9, 9, 9, 9};
    readElevationRow(file, cells, -5, 1);
    // Still just behind the header, although two samples were there to be read.
    EXPECT_EQ(dos::ftell(file), 8);
    EXPECT_EQ(cells[0], 9);
    dos::fclose(file);
}

} // namespace
} // namespace enginetest
