// PNG import through libpng, one row at a time: a row is decoded, turned
// into samples and written before the next is read, so memory holds a row,
// not the picture. Interlaced pictures are the exception: their seven
// passes each touch every part of the picture, so the decoded rows are kept
// until the last pass (refused beyond a quarter gigabyte).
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
#include <new>
#include <vector>

#include "engine/import_window.h"
#include "engine/pcx_import.h"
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

// What libpng may keep of the chunks beside the picture (none is read).
constexpr png_alloc_size_t largestAncillaryBytes = png_alloc_size_t{64} << 10;
constexpr png_uint_32 mostAncillaryChunks = 16;

// The luminance weights in thousandths (ITU-R BT.601).
constexpr unsigned redWeight = 299, greenWeight = 587, blueWeight = 114;
constexpr unsigned weightTotal = redWeight + greenWeight + blueWeight;
static_assert(weightTotal == 1000);

uint8_t luminance(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>(
        (redWeight * red + greenWeight * green + blueWeight * blue + weightTotal / 2) /
        weightTotal);
}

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

// The decoder and everything the import owns, released on every way out;
// a failed import also removes its output.
struct PngImport {
    const char* outputName = nullptr;
    FILE* picture = nullptr;
    FILE* output = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool succeeded = false;
    ~PngImport() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (picture) dos::fclose(picture);
        if (output) {
            dos::fclose(output);
            if (!succeeded) dos::unlink(outputName);
        }
    }
};

// What a decoded row holds once the transforms are set.
struct RowLayout {
    png_uint_32 width = 0;
    png_uint_32 length = 0;
    int channels = 1;      // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    int bytesPerValue = 1; // 2 only for 16-bit grey
    std::size_t rowBytes = 0;
    int passes = 1;
};

// Turns a decoded row into the elevation file's samples.
void convertRow(const RowLayout& layout, const uint8_t* row, uint8_t* samples) {
    if (layout.channels == 1 && layout.bytesPerValue == 1) {
        std::memcpy(samples, row, layout.width); // 8-bit grey is the samples already
        return;
    }
    const std::size_t step = static_cast<std::size_t>(layout.channels) * layout.bytesPerValue;
    for (png_uint_32 x = 0; x < layout.width; ++x, row += step) {
        if (layout.bytesPerValue == 2) {
            // Big-endian in the picture, little-endian in the file, halved to fit.
            const unsigned value = (row[0] << 8 | row[1]) >> 1;
            samples[2 * x] = static_cast<uint8_t>(value & 0xFF);
            samples[2 * x + 1] = static_cast<uint8_t>(value >> 8);
        } else if (layout.channels >= 3) {
            samples[x] = luminance(row[0], row[1], row[2]);
        } else {
            samples[x] = row[0];
        }
    }
}

bool writeWord(FILE* output, int16_t word) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF),
                              static_cast<uint8_t>((word >> 8) & 0xFF)};
    return dos::fwrite(bytes, 1, 2, output) == 2;
}

// Reads the header and sets the transforms; false when the picture is
// refused before any row.
bool readLayout(PngImport& import, RowLayout& layout) {
    png_structp png = import.png;
    png_infop info = import.info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, import.picture, readFromStream);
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

// Decodes every row (all passes), converts and writes it, then reads the
// picture's end. `picture` holds every row of an interlaced picture, else
// one row; `samples` holds rowsPerWrite rows of output, written together
// (the output stream is unbuffered).
bool decodeRows(PngImport& import, const RowLayout& layout, ImportWindow& window, uint8_t* picture,
                uint8_t* samples, std::size_t rowSampleBytes, png_uint_32 rowsPerWrite) {
    png_structp png = import.png;
    if (setjmp(png_jmpbuf(png))) return false;
    const bool whole = layout.passes > 1;
    // 8-bit grey rows are the samples already: decoded in their place.
    const bool direct = !whole && layout.channels == 1 && layout.bytesPerValue == 1 &&
                        layout.rowBytes == rowSampleBytes;
    if (whole)
        for (int pass = 0; pass < layout.passes; ++pass)
            for (png_uint_32 y = 0; y < layout.length; ++y) {
                exitIfQuitRequested(); // no line is shown until every pass is in
                png_read_row(png, picture + y * layout.rowBytes, nullptr);
            }
    png_uint_32 pending = 0;
    for (png_uint_32 y = 0; y < layout.length; ++y) {
        window.showLine(static_cast<int>(y + 1));
        uint8_t* rowSamples = samples + pending * rowSampleBytes;
        if (direct) {
            png_read_row(png, rowSamples, nullptr);
        } else {
            uint8_t* row = whole ? picture + y * layout.rowBytes : picture;
            if (!whole) png_read_row(png, row, nullptr);
            convertRow(layout, row, rowSamples);
        }
        if (++pending == rowsPerWrite || y + 1 == layout.length) {
            const std::size_t bytes = pending * rowSampleBytes;
            if (dos::fwrite(samples, 1, bytes, import.output) != bytes) return false;
            pending = 0;
        }
    }
    png_read_end(png, nullptr);
    return true;
}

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

    PngImport import;
    import.outputName = outputName;
    import.output = dos::fopen(outputName, "wb");
    if (!import.output) return 0;
    import.picture = dos::fopen(pictureName, "rb");
    if (!import.picture) return 0;
    import.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stopDecoding, ignoreWarning);
    if (!import.png) return 0;
    import.info = png_create_info_struct(import.png);
    if (!import.info) return 0;

    RowLayout layout;
    if (!readLayout(import, layout)) return 0;
    const bool sixteenBit = layout.bytesPerValue == 2;
    if (!writeWord(import.output, static_cast<int16_t>(layout.width)) ||
        !writeWord(import.output, static_cast<int16_t>(layout.length)) ||
        !writeWord(import.output, sixteenBit ? 2 : 1) ||
        !writeWord(import.output, sixteenBit ? sixteenBitMaxValue : eightBitMaxValue))
        return 0;

    const std::size_t pictureRows = layout.passes > 1 ? layout.length : 1;
    if (pictureRows > largestInterlacedBytes / layout.rowBytes) return 0;
    const std::size_t rowSampleBytes =
        static_cast<std::size_t>(layout.width) * layout.bytesPerValue;
    const auto rowsPerWrite =
        static_cast<png_uint_32>(std::max<std::size_t>(1, writeBytes / rowSampleBytes));
    std::vector<uint8_t> picture;
    std::vector<uint8_t> samples;
    try {
        picture.resize(pictureRows * layout.rowBytes);
        samples.resize(rowsPerWrite * rowSampleBytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!decodeRows(import, layout, window, picture.data(), samples.data(), rowSampleBytes,
                    rowsPerWrite))
        return 0;
    // The last buffered bytes go out at the close: it too can fail.
    FILE* output = import.output;
    import.output = nullptr;
    if (dos::fclose(output) != 0) {
        dos::unlink(outputName);
        return 0;
    }
    import.succeeded = true;
    return 1;
}

int16_t importPicture(const char* pictureName, const char* outputName) {
    if (isPngFile(pictureName)) return importPng(pictureName, outputName);
    return importPcx(pictureName, outputName, 1);
}
