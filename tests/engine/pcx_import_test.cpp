// The PCX import: header checks, run decoding, the output file and the
// progress window's screen area.
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/pcx_import.h"
#include "engine/random_generator.h"
#include "engine_fixture.h"
#include "platform/console/backend.h"
#include "tui/windows.h"

namespace enginetest {
namespace {

using PcxImportTest = EngineTest;

struct PcxHeader {
    int manufacturer = 10, version = 5;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int bytesPerLine = 0;
};

Bytes pcxHeader(const PcxHeader& h) {
    Bytes bytes(128, 0);
    bytes[0] = static_cast<uint8_t>(h.manufacturer);
    bytes[1] = static_cast<uint8_t>(h.version);
    bytes[2] = 1; // run-length encoding
    bytes[3] = 8; // bits per pixel
    auto word = [&](int offset, int value) {
        bytes[offset] = static_cast<uint8_t>(value & 0xFF);
        bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    };
    word(4, h.xmin);
    word(6, h.ymin);
    word(8, h.xmax);
    word(10, h.ymax);
    bytes[65] = 1; // planes
    word(66, h.bytesPerLine);
    return bytes;
}

// Run-length encodes one line the way a PCX writer does.
void encodeLine(Bytes& out, const Bytes& line) {
    for (std::size_t k = 0; k < line.size();) {
        std::size_t run = 1;
        while (k + run < line.size() && line[k + run] == line[k] && run < 63) ++run;
        if (run > 1 || line[k] >= 0xC0) {
            out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(line[k]);
        } else {
            out.push_back(line[k]);
        }
        k += run;
    }
}

void addPalette(Bytes& out) {
    out.push_back(12);
    for (int k = 0; k < 768; ++k) out.push_back(static_cast<uint8_t>(k / 3));
}

// A whole picture: header, the lines encoded, the palette block.
Bytes pcxPicture(const PcxHeader& h, const std::vector<Bytes>& lines) {
    Bytes bytes = pcxHeader(h);
    for (const Bytes& line : lines) encodeLine(bytes, line);
    addPalette(bytes);
    return bytes;
}

Bytes elevationOutput(int width, int length, int dataSize, const Bytes& samples) {
    Bytes bytes;
    putWord(bytes, width);
    putWord(bytes, length);
    putWord(bytes, dataSize);
    putWord(bytes, 255);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

TEST_F(PcxImportTest, FiveByThreePictureWithEvenLinesKeepsTheFirstFivePixels) {
    const std::vector<Bytes> lines = {
        {1, 2, 3, 4, 5, 99}, {0xC5, 0xC5, 0xC5, 7, 7, 0}, {200, 201, 202, 203, 204, 205}};
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 4, 2, 6}, lines));
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    EXPECT_EQ(
        readFile("temp.raw"),
        elevationOutput(5, 3, 1, {1, 2, 3, 4, 5, 0xC5, 0xC5, 0xC5, 7, 7, 200, 201, 202, 203, 204}));
}

TEST_F(PcxImportTest, DataSizeTwoWritesEachSampleAsALittleEndianWord) {
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 2, 0, 4}, {{9, 0xFF, 0, 1}}));
    EXPECT_EQ(importPcx("PIC.PCX", "out.raw", 2), 1);
    EXPECT_EQ(readFile("out.raw"), elevationOutput(3, 1, 2, {9, 0, 0xFF, 0, 0, 0}));
}

TEST_F(PcxImportTest, WidthAndLengthComeFromTheWindow) {
    std::vector<Bytes> lines(4, Bytes(10, 3));
    writeFile("PIC.PCX", pcxPicture({10, 5, 10, 20, 19, 23, 10}, lines));
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    const Bytes out = readFile("temp.raw");
    ASSERT_EQ(out.size(), 8u + 40u);
    EXPECT_EQ(out[0] | out[1] << 8, 10);
    EXPECT_EQ(out[2] | out[3] << 8, 4);
}

TEST_F(PcxImportTest, RunsAreExpandedWholeAndTheirSpillIsDropped) {
    // Line 1 is one run of 8 for a 4-byte line; line 2 starts after it.
    // A run of count 0 produces nothing.
    Bytes bytes = pcxHeader({10, 5, 0, 0, 3, 1, 4});
    for (uint8_t b : std::initializer_list<uint8_t>{0xC8, 6, 0xC0, 77, 1, 2, 3, 4})
        bytes.push_back(b);
    addPalette(bytes);
    writeFile("PIC.PCX", bytes);
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    EXPECT_EQ(readFile("temp.raw"), elevationOutput(4, 2, 1, {6, 6, 6, 6, 1, 2, 3, 4}));
}

TEST_F(PcxImportTest, PictureThatEndsEarlyFillsWith255) {
    // 5 bytes of data, then the palette block (marker and 768 zeros), which
    // the decoder takes as pixels too: 774 literal bytes cover 193 lines of
    // 4 and half of line 194; from there every byte reads as a run of 63
    // copies of -1.
    Bytes bytes = pcxHeader({10, 5, 0, 0, 3, 199, 4});
    for (uint8_t b : std::initializer_list<uint8_t>{1, 2, 3, 4, 5}) bytes.push_back(b);
    bytes.push_back(12);
    bytes.insert(bytes.end(), 768, 0);
    writeFile("PIC.PCX", bytes);
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    const Bytes out = readFile("temp.raw");
    ASSERT_EQ(out.size(), 8u + 200u * 4u);
    auto line = [&](int number) {
        const auto start = out.begin() + 8 + (number - 1) * 4;
        return Bytes(start, start + 4);
    };
    EXPECT_EQ(line(1), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(line(2), (Bytes{5, 12, 0, 0}));
    EXPECT_EQ(line(193), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(line(194), (Bytes{0, 0, 255, 255}));
    for (int number = 195; number <= 200; ++number) EXPECT_EQ(line(number), Bytes(4, 255));
}

// A quit signal that came during an import ends the program at the next
// line, not when the picture is done: the test's child stops after line 1
// of 200 with the output holding no more than that line.
TEST_F(PcxImportTest, AQuitSignalEndsTheImportAtTheNextLine) {
    Bytes bytes = pcxHeader({10, 5, 0, 0, 3, 199, 4});
    bytes.push_back(12);
    bytes.insert(bytes.end(), 768, 0);
    writeFile("PIC.PCX", bytes);
    EXPECT_EXIT(
        {
            requestQuit(SIGTERM);
            importPcx("PIC.PCX", "temp.raw", 1);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_LE(readFile("temp.raw").size(), 8u + 4u);
}

TEST_F(PcxImportTest, PictureThatEndsEarlyWithWordSamplesFillsWithMinusOne) {
    Bytes bytes = pcxHeader({10, 5, 0, 0, 0, 0, 800});
    bytes.push_back(12);
    bytes.insert(bytes.end(), 768, 0);
    writeFile("PIC.PCX", bytes);
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 2), 1);
    EXPECT_EQ(readFile("temp.raw"), elevationOutput(1, 1, 2, {12, 0}));
}

TEST_F(PcxImportTest, LinesShorterThanTheWidthArePaddedWithZero) {
    // Width 6 but 3 bytes a line: each line holds 3 pixels, then elevation 0,
    // and the next line starts where the encoding has it.
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 5, 1, 3}, {{7, 8, 9}, {4, 5, 6}}));
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    EXPECT_EQ(readFile("temp.raw"), elevationOutput(6, 2, 1, {7, 8, 9, 0, 0, 0, 4, 5, 6, 0, 0, 0}));
}

// The elevation samples of a picture as the decoding rule gives them, a
// byte at a time: `stream` is everything after the header (the palette block
// included), each byte past its end reads as -1.
Bytes samplesByRule(const Bytes& stream, int width, int length, int bytesPerLine, int dataSize) {
    std::size_t next = 0;
    auto take = [&]() -> int { return next < stream.size() ? stream[next++] : -1; };
    Bytes samples;
    for (int number = 0; number < length; ++number) {
        std::vector<int> line(static_cast<std::size_t>(width), 0);
        for (int produced = 0; produced < bytesPerLine;) {
            int b = take(), count = 1, value = b;
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                value = take();
            }
            for (int k = 0; k < count; ++k, ++produced)
                if (produced < width) line[static_cast<std::size_t>(produced)] = value;
        }
        for (int value : line) {
            samples.push_back(static_cast<uint8_t>(value & 0xFF));
            if (dataSize == 2) samples.push_back(static_cast<uint8_t>(value >> 8 & 0xFF));
        }
    }
    return samples;
}

// Large pictures of random literal bytes and runs (of 0 to 63, across line
// ends, of bytes that can only be runs), wider and narrower encoded lines
// than the window, the picture cut short, both sample sizes: the import
// writes what the rule gives, through every block of the picture and of
// the output.
TEST_F(PcxImportTest, LargePicturesGiveTheSamplesOfTheDecodingRule) {
    struct Case {
        int width, length, bytesPerLine;
        double cutAt; // the share of the encoded stream kept
        int dataSize;
    };
    const Case cases[] = {
        {1024, 100, 1024, 1.0, 1}, {301, 200, 302, 1.0, 1},   {300, 150, 200, 1.0, 1},
        {700, 120, 700, 0.6, 1},   {500, 80, 501, 1.0, 2},    {17, 300, 18, 0.9, 1},
        {16, 40, 16, 1.0, 1},      {2400, 800, 2401, 1.0, 1},
    };
    std::mt19937 random(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " bytes per line "
                                        << c.bytesPerLine << " data size " << c.dataSize);
        Bytes stream;
        const std::size_t wanted = static_cast<std::size_t>(c.bytesPerLine) * c.length;
        for (std::size_t produced = 0; produced < wanted;) {
            const auto kind = static_cast<unsigned>(random() % 10);
            if (kind < 6) { // a stretch of literal bytes
                for (auto k = static_cast<unsigned>(random() % 40); k > 0; --k, ++produced)
                    stream.push_back(static_cast<uint8_t>(random() % 0xC0));
            } else {
                const unsigned count = kind == 9 ? random() % 4 : random() % 64;
                stream.push_back(static_cast<uint8_t>(0xC0 | count));
                stream.push_back(static_cast<uint8_t>(random()));
                produced += count;
            }
        }
        stream.resize(static_cast<std::size_t>(static_cast<double>(stream.size()) * c.cutAt));
        addPalette(stream);
        Bytes bytes = pcxHeader({10, 5, 0, 0, c.width - 1, c.length - 1, c.bytesPerLine});
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        writeFile("PIC.PCX", bytes);
        ASSERT_EQ(importPcx("PIC.PCX", "temp.raw", static_cast<int16_t>(c.dataSize)), 1);
        EXPECT_EQ(readFile("temp.raw"), elevationOutput(c.width, c.length, c.dataSize,
                                                        samplesByRule(stream, c.width, c.length,
                                                                      c.bytesPerLine, c.dataSize)));
        // The decoder as a row source hands out the same rows, whole or cut.
        for (const int cells : {c.width, 5}) {
            PcxRows decoded;
            ASSERT_TRUE(decoded.open("PIC.PCX", static_cast<int16_t>(c.dataSize)));
            expectTheRowsOfTheFile(decoded, "temp.raw", cells);
        }
    }
}

TEST_F(PcxImportTest, PicturesThatDoNotQualifyFail) {
    struct Case {
        const char* what;
        PcxHeader header;
        bool palette;
        std::size_t cutTo; // 0: whole file
    };
    const Case cases[] = {
        {"version 3", {10, 3, 0, 0, 3, 1, 4}, true, 0},
        {"manufacturer 11", {11, 5, 0, 0, 3, 1, 4}, true, 0},
        {"no palette marker", {10, 5, 0, 0, 3, 1, 4}, false, 0},
        {"short header", {10, 5, 0, 0, 3, 1, 4}, true, 100},
        {"smaller than a palette block", {10, 5, 0, 0, 3, 1, 4}, true, 300},
        {"xmax below xmin", {10, 5, 5, 0, 3, 1, 4}, true, 0},
        {"ymax below ymin", {10, 5, 0, 9, 3, 1, 4}, true, 0},
        {"wider than a header holds", {10, 5, -32768, 0, 32767, 1, 4}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = pcxHeader(c.header);
        encodeLine(bytes, {1, 2, 3, 4});
        encodeLine(bytes, {1, 2, 3, 4});
        if (c.palette) {
            addPalette(bytes);
        } else {
            bytes.insert(bytes.end(), 769, 0);
        }
        if (c.cutTo) bytes.resize(c.cutTo);
        writeFile("PIC.PCX", bytes);
        EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 0);
        // The output was created before the picture was looked at.
        EXPECT_TRUE(std::filesystem::exists("temp.raw"));
        EXPECT_EQ(readFile("temp.raw").size(), 0u);
    }
}

TEST_F(PcxImportTest, MissingPictureFailsAfterCreatingTheOutput) {
    EXPECT_EQ(importPcx("NONE.PCX", "temp.raw", 1), 0);
    EXPECT_TRUE(std::filesystem::exists("temp.raw"));
}

TEST_F(PcxImportTest, OutputThatCannotBeCreatedFailsWithoutOpeningThePicture) {
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 1, 0, 2}, {{1, 2}}));
    EXPECT_EQ(importPcx("PIC.PCX", "nodir/temp.raw", 1), 0);
}

TEST_F(PcxImportTest, ScreenIsGivenBackOnEveryWayOut) {
    putText(1, 1, attrNormal, "what was there before");
    putText(28, 12, attrReverse, "under the window");
    ScreenSave before;
    saveScreen(&before);
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 1, 1, 2}, {{1, 2}, {3, 4}}));
    writeFile("BAD.PCX", pcxPicture({10, 3, 0, 0, 1, 1, 2}, {{1, 2}, {3, 4}}));
    for (const char* name : {"PIC.PCX", "BAD.PCX", "NONE.PCX"}) {
        importPcx(name, "temp.raw", 1);
        ScreenSave after;
        saveScreen(&after);
        EXPECT_EQ(std::memcmp(before.cells, after.cells, sizeof before.cells), 0) << name;
    }
}

// Notes the progress line, as long as `length` columns, each time the
// screen is pushed to the display.
struct ProgressSpy final : ConsoleBackend {
    int length = 21;
    std::vector<std::string> rows;
    void flush() override { rows.push_back(headless::textAt(30, 12, length)); }
};

// The progress line after the first and the last line of pictures whose
// last line number has more, fewer or other digits than the line before.
TEST_F(PcxImportTest, TheProgressLineGivesEachLineNumber) {
    for (const int lines : {1, 2, 9, 10, 99, 100, 999, 1000, 9999, 10000, 12345}) {
        SCOPED_TRACE(lines);
        Bytes bytes = pcxHeader({10, 5, 0, 0, 0, lines - 1, 1});
        for (int k = 0; k < lines; ++k) bytes.push_back(static_cast<uint8_t>(k % 0xC0));
        addPalette(bytes);
        writeFile("PIC.PCX", bytes);
        char last[32];
        std::snprintf(last, sizeof last, "Processing Line: %4d", lines);
        ProgressSpy spy;
        spy.length = static_cast<int>(std::strlen(last));
        setConsoleBackend(&spy);
        const int16_t result = importPcx("PIC.PCX", "temp.raw", 1);
        setConsoleBackend(nullptr);
        ASSERT_EQ(result, 1);
        ASSERT_GE(spy.rows.size(), 2u);
        EXPECT_EQ(spy.rows[0].substr(0, 21), "   Opening file...   ");
        EXPECT_EQ(spy.rows[1].substr(0, 21), "Processing Line:    1");
        EXPECT_EQ(spy.rows.back(), last);
    }
}

TEST_F(PcxImportTest, NamesAreDosNames) {
    writeFile("pic.pcx", pcxPicture({10, 5, 0, 0, 1, 0, 2}, {{1, 2}}));
    EXPECT_EQ(importPcx("PIC.PCX", "TEMP.RAW", 1), 1);
}

TEST_F(PcxImportTest, OutputPlantedAsASymbolicLinkLeavesItsTargetAlone) {
    writeFile("victim.txt", {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink("victim.txt", "temp.raw"), 0);
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 1, 0, 2}, {{1, 2}}));
    EXPECT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    EXPECT_EQ(readFile("victim.txt"), (Bytes{'k', 'e', 'e', 'p'}));
    struct stat info {};
    ASSERT_EQ(lstat("temp.raw", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile("temp.raw"), elevationOutput(2, 1, 1, {1, 2}));
}

TEST_F(PcxImportTest, ImportedPictureIsPlottedLikeAnElevationFile) {
    std::vector<Bytes> lines;
    for (int y = 0; y < 40; ++y) {
        Bytes line(64);
        for (int x = 0; x < 64; ++x) line[x] = static_cast<uint8_t>((x * y) & 0xFF);
        lines.push_back(line);
    }
    writeFile("PIC.PCX", pcxPicture({10, 5, 0, 0, 63, 39, 64}, lines));
    ASSERT_EQ(importPcx("PIC.PCX", "temp.raw", 1), 1);
    openDisplay(svga256DriverNumber, 0);
    FILE* file = dos::fopen("temp.raw", "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(readElevationHeader(file, &elevationHeader), 1);
    EXPECT_EQ(elevationHeader.maxValue, 255);
    EXPECT_EQ(elevationHeader.dataSize, 1);
    seedGenerator(1);
    EXPECT_EQ(plotStereogram(file, elevationHeader.width, elevationHeader.length,
                             elevationHeader.dataSize, 16, 5),
              1);
    EXPECT_EQ(dos::ftell(file), 8 + 64 * 40);
    dos::fclose(file);
}

} // namespace
} // namespace enginetest
