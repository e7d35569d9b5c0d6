// The PNG writer of display pictures, one packed row at a time: a whole
// frame (writePalettePng) or rows as they come (PalettePngWriter), the same
// bytes for the same dots and colours. The chunks are written here (each
// with its CRC-32), the rows compressed by ISA-L's deflate at level 1 into
// IDAT chunks of 64 KB.
//
// Palette rows go unfiltered (the best choice for palette pictures), true
// colour rows through the Sub filter (a textured picture's rows repeat
// along themselves). Measured on 8192 x 6144 two-colour rows of random
// dots (bench_png's BM_DeflateTwoColourRows): stored 6.3 MB in 2 ms, zlib's
// level 1 4.4 MB in 94 ms, ISA-L's level 0 5.3 MB in 11 ms and its level 1
// 4.5 MB in 12 ms; a whole 8192 x 6144 stereogram goes from 6.4 MB stored
// to 3.2 MB. Level 1 serves every picture.
#include "platform/graphics.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/console.h"
#include "platform/dos/file_beside.h"
#include "platform/graphics/png_rows.h"
#include "platform/png_picture.h"

namespace {

constexpr int indexCount = 256;
// The compressed data goes out in IDAT chunks of this size.
constexpr std::size_t idatBytes = std::size_t{64} << 10;
constexpr uint8_t greyColourType = 0, paletteColourType = 3, rgbColourType = 2;
constexpr uint8_t filterNone = 0, filterSub = 1;

struct PaletteColour {
    uint8_t red = 0, green = 0, blue = 0;
};

// The colours the picture uses, in index order, and each index's place among them.
struct UsedColours {
    std::array<uint8_t, indexCount> placeOf{};
    std::vector<PaletteColour> palette;
    int bitDepth = 1;
    uint8_t indexOfPlaceOne = 0; // with two colours, the second one's index
};

// Whether all 64 dots of the block are `first` or `second`.
bool onlyTheseTwo(const uint8_t* block, uint8_t first, uint8_t second) {
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi8(static_cast<char>(first));
    const __m128i seconds = _mm_set1_epi8(static_cast<char>(second));
    __m128i all = _mm_set1_epi8(-1);
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block) + part);
        all =
            _mm_and_si128(all, _mm_or_si128(_mm_cmpeq_epi8(v, firsts), _mm_cmpeq_epi8(v, seconds)));
    }
    return _mm_movemask_epi8(all) == 0xFFFF;
#else
    uint8_t others = 0; // bytes, so that the test stays sixteen dots to a vector
    for (std::size_t i = 0; i < 64; ++i)
        others |= static_cast<uint8_t>((block[i] != first) & (block[i] != second));
    return others == 0;
#endif
}

// Marks (adds to `used`) the indices the dots use. Most pictures use few: a block whose dots
// all are one of two indices already marked is passed over with one test
// the compiler vectorises; any other block is marked dot by dot and gives
// the two indices for the next ones.
void markUsedIndices(const uint8_t* dots, std::size_t count, std::array<bool, indexCount>& used) {
    constexpr std::size_t blockDots = 64;
    if (count == 0) return;
    uint8_t first = dots[0], second = dots[0];
    used[first] = true;
    std::size_t k = 0;
    for (; k + blockDots <= count; k += blockDots) {
        const uint8_t* block = dots + k;
        if (onlyTheseTwo(block, first, second)) continue;
        for (std::size_t i = 0; i < blockDots; ++i) used[block[i]] = true;
        first = block[blockDots - 1];
        for (std::size_t i = 0; i < blockDots; ++i)
            if (block[i] != first) second = block[i];
    }
    for (; k < count; ++k) used[dots[k]] = true;
}

UsedColours coloursOf(const std::array<bool, indexCount>& used, const uint32_t* palette) {
    UsedColours colours;
    for (int index = 0; index < indexCount; ++index) {
        if (!used[index]) continue;
        colours.placeOf[index] = static_cast<uint8_t>(colours.palette.size());
        if (colours.palette.size() == 1) colours.indexOfPlaceOne = static_cast<uint8_t>(index);
        const uint32_t rgb = palette[index];
        colours.palette.push_back({static_cast<uint8_t>(rgb >> 16 & 0xFF),
                                   static_cast<uint8_t>(rgb >> 8 & 0xFF),
                                   static_cast<uint8_t>(rgb & 0xFF)});
    }
    if (colours.palette.empty()) colours.palette.push_back({0, 0, 0});
    const std::size_t count = colours.palette.size();
    colours.bitDepth = png_rows::bitDepthFor(count);
    return colours;
}

// A row of a two-colour picture, eight dots to a byte without a branch or a
// lookup: the bytes equal to the index of place 1 are found in a word at
// once, and the multiplication gathers their top bits, dot 0 (the lowest
// address) into bit 7.
void packTwoColourRow(const uint8_t* dots, int width, uint8_t indexOfOne, uint8_t* row) {
    constexpr uint64_t lowBits = 0x0101010101010101u;
    constexpr uint64_t lowSeven = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t gather = 0x8040201008040201u;
    const uint64_t ones = indexOfOne * lowBits;
    const int wholeBytes = width / 8;
    int k = 0;
#if defined(__SSE2__)
    // Sixteen dots at a time: the eight of each half put last to first, so
    // that the compare's mask has dot 0 in bit 7 of each byte.
    const __m128i onesVector = _mm_set1_epi8(static_cast<char>(indexOfOne));
    for (; k + 2 <= wholeBytes; k += 2, dots += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dots));
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, onesVector));
        row[k] = static_cast<uint8_t>(mask & 0xFF);
        row[k + 1] = static_cast<uint8_t>(mask >> 8);
    }
#endif
    for (; k < wholeBytes; ++k, dots += 8) {
        uint64_t word;
        std::memcpy(&word, dots, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        const uint64_t differs = word ^ ones;
        const uint64_t nonZeroTop = ((differs & lowSeven) + lowSeven) | differs;
        const uint64_t equalBit = (~nonZeroTop >> 7) & lowBits;
        row[k] = static_cast<uint8_t>((equalBit * gather) >> 56);
    }
    const int rest = width % 8;
    if (rest == 0) return;
    unsigned byte = 0;
    for (int d = 0; d < rest; ++d) byte = byte << 1 | (dots[d] == indexOfOne ? 1u : 0u);
    row[wholeBytes] = static_cast<uint8_t>(byte << (8 - rest));
}

void packRow(const uint8_t* dots, int width, const UsedColours& colours, uint8_t* row) {
    if (colours.palette.size() == 2)
        return packTwoColourRow(dots, width, colours.indexOfPlaceOne, row);
    png_rows::packRow(dots, width, colours.bitDepth, colours.placeOf.data(), row);
}

// A row of a true-colour picture as RGB through the Sub filter: each dot's
// own colour where it has one, else its index's, less the colour of the
// dot to its left byte by byte (the three bytes at once, without a borrow
// from one into the next). Each dot's four-byte store is overwritten by the
// next dot's but the last, which lands in the row's spare byte.
void packTrueColourRowSub(const uint8_t* dots, const uint32_t* trueColour, int width,
                          const uint32_t* palette, uint8_t* row) {
    constexpr uint32_t highBits = 0x80808080u;
    uint32_t left = 0;
    for (int x = 0; x < width; ++x, row += 3) {
        const uint32_t own = trueColour[x];
        const uint32_t rgb = (own & trueColourSet ? own : palette[dots[x]]) & 0xFFFFFF;
        const uint32_t difference =
            ((rgb | highBits) - (left & ~highBits)) ^ ((rgb ^ ~left) & highBits);
        left = rgb;
        // Red, green, blue in memory order.
        uint32_t bytes = __builtin_bswap32(difference) >> 8;
        if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap32(bytes);
        std::memcpy(row, &bytes, sizeof bytes);
    }
}

void putWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// Writes one chunk: its length, type, data and the CRC-32 of type and data.
bool writeChunk(FILE* file, const char (&type)[5], const uint8_t* data, std::size_t bytes) {
    std::vector<uint8_t> head;
    putWord(head, static_cast<uint32_t>(bytes));
    head.insert(head.end(), type, type + 4);
    uint32_t crc = crc32_gzip_refl(0, head.data() + 4, 4);
    if (bytes > 0) crc = crc32_gzip_refl(crc, data, bytes);
    std::vector<uint8_t> tail;
    putWord(tail, crc);
    return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
           (bytes == 0 || std::fwrite(data, 1, bytes, file) == bytes) &&
           std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

// The signature and the header chunk.
bool writeSignatureAndHeader(FILE* file, int width, int height, uint8_t bitDepth,
                             uint8_t colourType) {
    static constexpr std::array<uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putWord(header, static_cast<uint32_t>(width));
    putWord(header, static_cast<uint32_t>(height));
    header.push_back(bitDepth);
    header.push_back(colourType);
    header.insert(header.end(), {0, 0, 0}); // deflate, adaptive filters, not interlaced
    return std::fwrite(signature.data(), 1, signature.size(), file) == signature.size() &&
           writeChunk(file, "IHDR", header.data(), header.size());
}

// The signature, the header and a palette picture's palette.
bool writeHeader(FILE* file, int width, int height, const UsedColours& colours, bool trueColour) {
    if (!writeSignatureAndHeader(file, width, height,
                                 static_cast<uint8_t>(trueColour ? 8 : colours.bitDepth),
                                 trueColour ? rgbColourType : paletteColourType))
        return false;
    if (trueColour) return true;
    std::vector<uint8_t> palette;
    for (const PaletteColour& c : colours.palette)
        palette.insert(palette.end(), {c.red, c.green, c.blue});
    return writeChunk(file, "PLTE", palette.data(), palette.size());
}

// The rows' zlib stream, made by ISA-L's deflate and written out in IDAT
// chunks as they fill.
struct RowDeflater {
    isal_zstream stream{};
    std::vector<uint8_t> levelBuffer = std::vector<uint8_t>(ISAL_DEF_LVL1_SMALL);
    std::vector<uint8_t> compressed = std::vector<uint8_t>(idatBytes);

    RowDeflater() {
        isal_deflate_init(&stream);
        stream.level = 1;
        stream.level_buf = levelBuffer.data();
        stream.level_buf_size = static_cast<uint32_t>(levelBuffer.size());
        stream.gzip_flag = IGZIP_ZLIB;
        stream.next_out = compressed.data();
        stream.avail_out = static_cast<uint32_t>(compressed.size());
    }

    bool flushChunk(FILE* file) {
        const std::size_t bytes = compressed.size() - stream.avail_out;
        stream.next_out = compressed.data();
        stream.avail_out = static_cast<uint32_t>(compressed.size());
        return bytes == 0 || writeChunk(file, "IDAT", compressed.data(), bytes);
    }

    // Compresses `bytes` (the last when `end`), writing the chunks that fill.
    bool add(FILE* file, uint8_t* bytes, std::size_t count, bool end) {
        stream.next_in = bytes;
        stream.avail_in = static_cast<uint32_t>(count);
        stream.end_of_stream = end ? 1 : 0;
        for (;;) {
            if (isal_deflate(&stream) != COMP_OK) return false;
            const bool done =
                end ? stream.internal_state.state == ZSTATE_END : stream.avail_in == 0;
            if (stream.avail_out == 0 || (done && end)) {
                if (!flushChunk(file)) return false;
            }
            if (done) return true;
        }
    }
};

// A path as a message names it: "-" (or /dev/stdout) is standard output.
std::string shownName(const std::string& path) {
    return dos::namesStandardOutput(path) ? "standard output" : path;
}

} // namespace

// The file being written and its encoder.
struct PalettePngWriter::State {
    std::string path;
    std::string temporary; // "" when written in place
    FILE* file = nullptr;
    std::unique_ptr<RowDeflater> deflater;
    UsedColours colours;
    std::vector<uint8_t> row; // the filter byte, the packed row, a spare byte
    std::size_t rowBytes = 0; // the filter byte and the packed row
    int width = 0;
    std::array<bool, indexCount> used{};
    const uint32_t* palette = nullptr; // an RGB picture's: the colours of its indices
    bool trueColour = false;
    bool failed = false;
    int error = 0; // the errno of the first failure, kept for the message

    // Notes a failure with the errno it left (I/O error when it left none).
    void fail() {
        failed = true;
        if (error == 0) error = errno != 0 ? errno : EIO;
    }

    // Closes everything; true when nothing failed. The temporary file is
    // renamed over the path when `keep`, else removed.
    bool end(bool keep) {
        deflater.reset();
        if (file) {
            if (std::ferror(file)) fail();
            if (std::fclose(file) != 0) fail();
            file = nullptr;
        }
        if (temporary.empty()) return !failed;
        if (keep && !failed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
        if (keep && !failed) fail();
        ::unlink(temporary.c_str());
        return false;
    }
};

namespace {

// Why a picture could not be written: the system's text for the error, but
// for memory in words of its own.
std::string writeFailure(const std::string& path, int error) {
    return "cannot write " + shownName(path) + ": " +
           (error == ENOMEM ? "out of memory" : std::strerror(error));
}

} // namespace

PalettePngWriter::PalettePngWriter() = default;
PalettePngWriter::~PalettePngWriter() {
    abandon();
}

bool PalettePngWriter::begin(const std::string& path, int width, int height,
                             const uint32_t* palette, const std::array<bool, 256>& colours,
                             std::string* why) {
    return begin(path, width, height, palette, colours, false, why);
}

bool PalettePngWriter::begin(const std::string& path, int width, int height,
                             const uint32_t* palette, const std::array<bool, 256>& colours,
                             bool trueColour, std::string* why) {
    if (!open(path, width, height, why)) return false;
    State& s = *state;
    s.colours = trueColour ? UsedColours{} : coloursOf(colours, palette);
    s.palette = palette;
    s.trueColour = trueColour;
    s.rowBytes = 1 + (trueColour ? static_cast<std::size_t>(width) * 3
                                 : (static_cast<std::size_t>(width) * s.colours.bitDepth + 7) / 8);
    return startRows(trueColour ? filterSub : filterNone, false, height, why);
}

bool PalettePngWriter::beginGrey16(const std::string& path, int width, int height,
                                   std::string* why) {
    if (!open(path, width, height, why)) return false;
    state->rowBytes = 1 + static_cast<std::size_t>(width) * 2;
    // Sub: a depth map's neighbouring samples differ little.
    return startRows(filterSub, true, height, why);
}

bool PalettePngWriter::startRows(uint8_t filter, bool grey16, int height, std::string* why) {
    State& s = *state;
    errno = 0;
    try {
        s.row.resize(s.rowBytes + 1);
        s.row[0] = filter;
        s.deflater = std::make_unique<RowDeflater>();
        if (grey16 ? writeSignatureAndHeader(s.file, s.width, height, 16, greyColourType)
                   : writeHeader(s.file, s.width, height, s.colours, s.trueColour))
            return true;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // the row or the compressor's state cannot be had
    }
    s.fail();
    *why = writeFailure(s.path, s.error);
    abandon();
    return false;
}

bool PalettePngWriter::open(const std::string& path, int width, int height, std::string* why) {
    abandon();
    if (width < 1 || height < 1) {
        *why = "no picture to write";
        return false;
    }
    struct stat status {};
    const bool toStandardOutput = dos::namesStandardOutput(path);
    const bool exists = !toStandardOutput && ::stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        *why = path + " is a directory";
        return false;
    }
    const bool replaced = !toStandardOutput && (!exists || S_ISREG(status.st_mode));
    std::string temporary;
    int descriptor = -1;
    if (replaced) {
        descriptor = dos::createFileBeside(path, ".mirl-png-", temporary);
    } else if (toStandardOutput) {
        descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    } else {
        // Opened without waiting: a pipe nobody reads would hold the open
        // for good. Written as a blocking descriptor once open.
        descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor >= 0)
            ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    }
    FILE* file = descriptor >= 0 ? ::fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        const bool unread = errno == ENXIO && S_ISFIFO(status.st_mode);
        *why = "cannot write " + shownName(path) + ": " +
               (unread ? "nobody reads the pipe" : std::strerror(errno));
        if (descriptor >= 0) ::close(descriptor);
        if (replaced && descriptor >= 0) ::unlink(temporary.c_str());
        return false;
    }
    state = std::make_unique<State>();
    State& s = *state;
    s.path = path;
    s.temporary = replaced ? temporary : "";
    s.file = file;
    s.width = width;
    return true;
}

bool PalettePngWriter::writeGreyRow(const uint16_t* samples) {
    if (!state || state->failed) return false;
    State& s = *state;
    // Big-endian samples, each byte less the same byte of the sample before.
    uint8_t* filtered = s.row.data() + 1;
    uint16_t before = 0;
    for (std::size_t x = 0; x < static_cast<std::size_t>(s.width); ++x) {
        filtered[2 * x] = static_cast<uint8_t>((samples[x] >> 8) - (before >> 8));
        filtered[2 * x + 1] = static_cast<uint8_t>((samples[x] & 0xFF) - (before & 0xFF));
        before = samples[x];
    }
    if (quitRequested()) {
        s.failed = true;
        return false;
    }
    errno = 0;
    if (!s.deflater->add(s.file, s.row.data(), s.rowBytes, false)) s.fail();
    return !s.failed;
}

bool PalettePngWriter::writeRow(const uint8_t* dots, const uint32_t* trueColour) {
    if (!state || state->failed) return false;
    State& s = *state;
    if (notingColours) markUsedIndices(dots, static_cast<std::size_t>(s.width), s.used);
    uint8_t* packed = s.row.data() + 1;
    if (s.trueColour) {
        packTrueColourRowSub(dots, trueColour, s.width, s.palette, packed);
    } else {
        packRow(dots, s.width, s.colours, packed);
    }
    // A quit puts the file away first, then ends the program.
    if (quitRequested()) {
        s.failed = true;
        return false;
    }
    errno = 0;
    if (!s.deflater->add(s.file, s.row.data(), s.rowBytes, false)) s.fail();
    return !s.failed;
}

bool PalettePngWriter::good() const {
    return state && !state->failed;
}

const std::array<bool, 256>& PalettePngWriter::usedColours() const {
    static const std::array<bool, 256> none{};
    return state ? state->used : none;
}

bool PalettePngWriter::finish(std::string* why) {
    if (!state) {
        *why = "no picture to write";
        return false;
    }
    State& s = *state;
    errno = 0;
    if (!s.failed &&
        (!s.deflater->add(s.file, nullptr, 0, true) || !writeChunk(s.file, "IEND", nullptr, 0)))
        s.fail();
    errno = 0;
    const bool written = s.end(true);
    if (!written) *why = writeFailure(s.path, s.error != 0 ? s.error : EIO);
    state.reset();
    return written;
}

void PalettePngWriter::abandon() {
    if (state) state->end(false);
    state.reset();
}

bool writePalettePng(const std::string& path, const DisplayPicture& picture, std::string* why) {
    std::array<bool, indexCount> used{};
    const bool trueColour = picture.trueColour != nullptr;
    if (!trueColour && picture.width >= 1 && picture.height >= 1)
        markUsedIndices(picture.dots, static_cast<std::size_t>(picture.width) * picture.height,
                        used);
    PalettePngWriter writer;
    writer.noteUsedColours(false); // the colours are known before the first row
    if (!writer.begin(path, picture.width, picture.height, picture.palette, used, trueColour, why))
        return false;
    for (int y = 0; y < picture.height; ++y) {
        const std::size_t start = static_cast<std::size_t>(y) * picture.width;
        if (!writer.writeRow(picture.dots + start,
                             trueColour ? picture.trueColour + start : nullptr))
            break;
    }
    return writer.finish(why);
}
