// PNG import through libpng, one row at a time: a row is decoded, turned
// into samples and written before the next is read, so memory holds a row,
// not the picture. Interlaced pictures are the exception: their seven
// passes each touch every part of the picture, so the decoded rows are kept
// until the last pass (refused beyond a quarter gigabyte).
//
// libpng always reads the header and the chunks before the picture data.
// The rows of non-interlaced 8- and 16-bit grey pictures then come from the
// fast reader (png_fast_rows.h) for as long as it vouches for them; where
// it stops, libpng decodes the rows already handed out again (unused) and
// goes on, so that it has the last word on every row and on the end.
//
// libpng reports errors by longjmp. The one function that calls into the
// decoder after setjmp (decodeRows) keeps nothing that a destructor would
// have to release: its buffers and files belong to its caller.
#include "engine/png_import.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/colour_reduction.h"
#include "engine/elevation_file.h"
#include "engine/import_window.h"
#include "engine/pcx_import.h"
#include "engine/png_chunk_filter.h"
#include "engine/png_fast_rows.h"
#include "platform/console.h"

namespace {

constexpr std::size_t signatureBytes = 8;
// The largest width or length an elevation file header can hold.
constexpr png_uint_32 largestExtent = 32767;
constexpr int16_t eightBitMaxValue = 255;
constexpr int16_t sixteenBitMaxValue = 32767;
// The output goes out in pieces of about this size (the picture comes in
// through its stream's own large buffer).
constexpr std::size_t writeBytes = std::size_t{64} << 10;
// Decoded rows an interlaced picture may hold in memory at once.
constexpr std::size_t largestInterlacedBytes = std::size_t{256} << 20;

constexpr unsigned redWeight = luminanceWeights[0], greenWeight = luminanceWeights[1],
                   blueWeight = luminanceWeights[2];
constexpr unsigned weightTotal = luminanceWeightTotal;
static_assert(weightTotal == 1000);

void readFromStream(png_structp png, png_bytep bytes, png_size_t count) {
    auto* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (dos::fread(bytes, 1, count, file) != count) png_error(png, "truncated");
}

// The decoder's messages are not the program's: errors end the import,
// warnings are dropped.
[[noreturn]] void stopDecoding(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

// What a decoded row holds once the transforms are set.
struct RowLayout {
    png_uint_32 width = 0;
    png_uint_32 length = 0;
    int channels = 1;      // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    int bytesPerValue = 1; // 2 only for 16-bit grey
    std::size_t rowBytes = 0;
    int passes = 1;
    bool greyInFile = false; // grey in the file, not made grey by a transform
    int bitDepthInFile = 8;
};

// Sixteen big-endian 16-bit values halved into little-endian samples.
void halveSixteenBigEndian(const uint8_t* row, std::size_t count, uint8_t* samples) {
    std::size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= count; x += 16) {
        for (std::size_t half = 0; half < 2; ++half) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * x + 16 * half));
            const __m128i swapped = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(samples + 2 * x + 16 * half),
                             _mm_srli_epi16(swapped, 1));
        }
    }
#endif
    for (; x < count; ++x) {
        const unsigned value = (row[2 * x] << 8 | row[2 * x + 1]) >> 1;
        samples[2 * x] = static_cast<uint8_t>(value & 0xFF);
        samples[2 * x + 1] = static_cast<uint8_t>(value >> 8);
    }
}

// Turns a decoded row into the elevation file's samples.
void convertRow(const RowLayout& layout, const uint8_t* row, uint8_t* samples) {
    if (layout.channels == 1 && layout.bytesPerValue == 1) {
        std::memcpy(samples, row, layout.width); // 8-bit grey is the samples already
        return;
    }
    if (layout.channels == 1) {
        // Big-endian in the picture, little-endian in the file, halved to fit.
        halveSixteenBigEndian(row, layout.width, samples);
        return;
    }
    const std::size_t step = static_cast<std::size_t>(layout.channels) * layout.bytesPerValue;
    for (png_uint_32 x = 0; x < layout.width; ++x, row += step) {
        if (layout.bytesPerValue == 2)
            halveSixteenBigEndian(row, 1, samples + 2 * x);
        else if (layout.channels >= 3)
            samples[x] = luminanceSample(row[0], row[1], row[2]);
        else
            samples[x] = row[0];
    }
}

// Reads the header and sets the transforms; false when the picture is
// refused before any row.
bool readLayout(png_structp png, png_infop info, FILE* picture, RowLayout& layout) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, picture, readFromStream);
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // zlib's Adler-32 of the decoded rows is not computed: every compressed
    // byte already sits under its chunk's CRC-32, checked above, so damage
    // on the way is found without it, and a stream cut short or broken still
    // ends the decoding (too few rows, a bad code or distance). It would only
    // catch an encoder that compressed wrong data and then summed it right,
    // for nearly a quarter of the import's work.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_user_limits(png, largestExtent, largestExtent);
    // Only the picture's own chunks are read (IHDR, PLTE, tRNS, IDAT, IEND);
    // every other one, text, profile or unknown, is skipped unread: libpng
    // allocates a chunk's declared length before it reads it, and its chunk
    // size limit only warns, so a few bytes declaring a 2 GB text would
    // cost 2 GB. The limits stay as a second bound on what is kept.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, largestAncillaryBytes);
    png_set_chunk_cache_max(png, mostAncillaryChunks);
    png_read_info(png, info);

    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (grey && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (!grey && bitDepth == 16) png_set_scale_16(png);
    layout.passes = png_set_interlace_handling(png);
    layout.greyInFile = grey;
    layout.bitDepthInFile = bitDepth;
    png_read_update_info(png, info);

    layout.width = png_get_image_width(png, info);
    layout.length = png_get_image_height(png, info);
    layout.channels = png_get_channels(png, info);
    layout.bytesPerValue = png_get_bit_depth(png, info) == 16 ? 2 : 1;
    layout.rowBytes = png_get_rowbytes(png, info);
    return layout.width >= 1 && layout.length >= 1 && layout.width <= largestExtent &&
           layout.length <= largestExtent &&
           layout.rowBytes >=
               layout.width * static_cast<std::size_t>(layout.channels) * layout.bytesPerValue;
}

// Each of these calls into the decoder after setjmp and owns nothing.
bool decodeRow(png_structp png, uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}
bool decodeEnd(png_structp png) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

} // namespace

uint8_t luminanceSample(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>(
        (redWeight * red + greenWeight * green + blueWeight * blue + weightTotal / 2) /
        weightTotal);
}

// The decoder and everything it owns, released on every way out.
struct PngRows::Decoder {
    FILE* picture = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    RowLayout layout;
    // Every row of an interlaced picture, else one decoded row.
    std::vector<uint8_t> decoded;
    // One row of the elevation file's samples.
    std::vector<uint8_t> samples;
    png_uint_32 next = 0; // rows handed out
    bool failed = false;
    // The common depth maps' reader, while it vouches for the rows; libpng
    // (left at the first IDAT) takes over where it stops.
    std::unique_ptr<PngFastRows> fast;
    png_uint_32 fastRows = 0;
    bool fastEnd = false;
    ~Decoder() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (picture) dos::fclose(picture);
    }

    bool open(const char* name, PngReading reading) {
        picture = dos::fopen(name, "rb");
        if (!picture) return false;
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);
        if (!png) return false;
        info = png_create_info_struct(png);
        if (!info || !readLayout(png, info, picture, layout)) return false;
        const std::size_t pictureRows = layout.passes > 1 ? layout.length : 1;
        if (pictureRows > largestInterlacedBytes / layout.rowBytes) return false;
        try {
            decoded.resize(pictureRows * layout.rowBytes);
            samples.resize(static_cast<std::size_t>(layout.width) * layout.bytesPerValue);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (layout.passes == 1) {
            if (reading == PngReading::fastest && layout.greyInFile && layout.channels == 1)
                fast = PngFastRows::open(name, dos::ftell(picture), layout.width, layout.length,
                                         layout.bitDepthInFile);
            return true;
        }
        for (int pass = 0; pass < layout.passes; ++pass)
            for (png_uint_32 y = 0; y < layout.length; ++y) {
                exitIfQuitRequested(); // no line is shown until every pass is in
                if (!decodeRow(png, decoded.data() + y * layout.rowBytes)) return false;
            }
        return true;
    }

    // The next row as the elevation file's samples, into `into` (a row of
    // samples): false once a row could not be decoded.
    bool nextSamples(uint8_t* into) {
        if (failed) return false;
        if (fast) {
            if (const uint8_t* row = fast->nextRow()) {
                convertRow(layout, row, into);
                ++next;
                ++fastRows;
                return true;
            }
            if (!handOver()) {
                failed = true;
                return false;
            }
        }
        if (layout.passes > 1) {
            convertRow(layout, decoded.data() + next * layout.rowBytes, into);
        } else if (layout.channels == 1 && layout.bytesPerValue == 1 &&
                   layout.rowBytes == samples.size()) {
            // 8-bit grey rows are the samples already: decoded in their place.
            failed = !decodeRow(png, into);
        } else {
            failed = !decodeRow(png, decoded.data());
            if (!failed) convertRow(layout, decoded.data(), into);
        }
        ++next;
        return !failed;
    }

    // libpng decodes the rows the fast reader handed out, to go on from
    // where it stopped.
    bool handOver() {
        fast.reset();
        for (png_uint_32 y = 0; y < next; ++y)
            if (!decodeRow(png, decoded.data())) return false;
        return true;
    }

    // The picture's end, after the last row.
    bool endHolds() {
        if (fast && fast->finish()) {
            fastEnd = true;
            return true;
        }
        if (fast && !handOver()) return false;
        return decodeEnd(png);
    }
};

PngRows::PngRows() = default;
PngRows::~PngRows() = default;

bool PngRows::open(const char* pictureName, PngReading reading) {
    decoder = std::make_unique<Decoder>();
    if (!decoder->open(pictureName, reading)) {
        decoder.reset();
        return false;
    }
    const bool sixteenBit = decoder->layout.bytesPerValue == 2;
    header = {static_cast<int16_t>(decoder->layout.width),
              static_cast<int16_t>(decoder->layout.length),
              static_cast<int16_t>(sixteenBit ? 2 : 1),
              sixteenBit ? sixteenBitMaxValue : eightBitMaxValue};
    return true;
}

bool PngRows::readSamples(uint8_t* samples) {
    return decoder && decoder->next < decoder->layout.length && decoder->nextSamples(samples);
}

bool PngRows::readRow(int16_t* row, int cells) {
    if (!decoder || decoder->failed) return false;
    if (decoder->next >= decoder->layout.length) {
        cellsFromSamples(nullptr, 0, header.width, header.dataSize, row, cells);
        return true;
    }
    if (!decoder->nextSamples(decoder->samples.data())) return false;
    cellsFromSamples(decoder->samples.data(), decoder->samples.size(), header.width,
                     header.dataSize, row, cells);
    return true;
}

bool PngRows::finish() {
    if (!decoder || decoder->failed) return false;
    while (decoder->next < decoder->layout.length)
        if (!decoder->nextSamples(decoder->samples.data())) return false;
    decoder->failed = !decoder->endHolds();
    if (decoder->failed) decoder->next = decoder->layout.length + 1;
    return !decoder->failed;
}

uint32_t PngRows::rowsReadFast() const {
    return decoder ? decoder->fastRows : 0;
}

bool PngRows::endReadFast() const {
    return decoder && decoder->fastEnd;
}

int PngRows::damagedRow() const {
    // The row that failed was counted as handed out.
    return decoder && decoder->failed ? static_cast<int>(decoder->next) : 0;
}

namespace {

// The import's output file, removed unless the import succeeded.
struct ImportOutput {
    const char* name = nullptr;
    FILE* file = nullptr;
    bool succeeded = false;
    ~ImportOutput() {
        if (!file) return;
        dos::fclose(file);
        if (!succeeded) dos::unlink(name);
    }
};

} // namespace

bool isPngFile(const char* name) {
    FILE* file = dos::fopen(name, "rb");
    if (!file) return false;
    uint8_t signature[signatureBytes];
    const bool png = dos::fread(signature, 1, signatureBytes, file) == signatureBytes &&
                     png_sig_cmp(signature, 0, signatureBytes) == 0;
    dos::fclose(file);
    return png;
}

int16_t importPng(const char* pictureName, const char* outputName) {
    ImportWindow window;
    if (!window.ready()) return 0;

    ImportOutput output;
    output.name = outputName;
    output.file = dos::fopen(outputName, "wb");
    if (!output.file) return 0;
    PngRows rows;
    if (!rows.open(pictureName)) return 0;
    const ElevationHeader& header = rows.header;
    if (!writeElevationHeader(output.file, header)) return 0;

    // Rows are gathered rowsPerWrite at a time and written together (the
    // output stream is unbuffered).
    const std::size_t rowSampleBytes =
        static_cast<std::size_t>(header.width) * (header.dataSize == 2 ? 2 : 1);
    const std::size_t rowsPerWrite = std::max<std::size_t>(1, writeBytes / rowSampleBytes);
    std::vector<uint8_t> samples;
    try {
        samples.resize(rowsPerWrite * rowSampleBytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::size_t pending = 0;
    for (int y = 0; y < header.length; ++y) {
        window.showLine(y + 1);
        if (!rows.readSamples(samples.data() + pending * rowSampleBytes)) return 0;
        if (++pending == rowsPerWrite || y + 1 == header.length) {
            const std::size_t bytes = pending * rowSampleBytes;
            if (dos::fwrite(samples.data(), 1, bytes, output.file) != bytes) return 0;
            pending = 0;
        }
    }
    if (!rows.finish()) return 0;
    // The last buffered bytes go out at the close: it too can fail.
    FILE* file = output.file;
    output.file = nullptr;
    if (dos::fclose(file) != 0) {
        dos::unlink(outputName);
        return 0;
    }
    output.succeeded = true;
    return 1;
}

std::unique_ptr<RowSource> openPictureRows(const char* pictureName) {
    if (isPngFile(pictureName)) {
        auto rows = std::make_unique<PngRows>();
        if (rows->open(pictureName)) return rows;
    } else {
        auto rows = std::make_unique<PcxRows>();
        if (rows->open(pictureName, 1)) return rows;
    }
    return nullptr;
}

int16_t importPicture(const char* pictureName, const char* outputName) {
    if (isPngFile(pictureName)) return importPng(pictureName, outputName);
    return importPcx(pictureName, outputName, 1);
}
