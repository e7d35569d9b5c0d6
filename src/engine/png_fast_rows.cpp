// The IDAT data streams through a buffer of its own: a chunk that fits is
// read whole with its CRC and checked before ISA-L sees a byte of it; a
// larger one is read through once for its CRC and then again for the
// inflate. Rows come out of the inflate a batch at a time and are
// unfiltered in the batch, each against the one above. The zlib header is
// taken only in its common form (deflate, a 32 KB window, no dictionary),
// for which zlib's and ISA-L's limits on distances are the same; the
// stream's Adler-32 is not checked, as libpng is told not to (png_import).
#include "engine/png_fast_rows.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/unfilter.h"
#include "platform/dos/dos_files.h"

namespace {

constexpr std::size_t inputBytes = std::size_t{64} << 10;
// Rows are inflated about this many bytes at a time.
constexpr std::size_t batchBytes = std::size_t{64} << 10;
constexpr uint32_t largestChunkLength = 0x7FFFFFFFu; // PNG's 31-bit lengths
constexpr std::size_t chunkHeaderBytes = 8, crcBytes = 4, adlerBytes = 4;

constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t{static_cast<uint8_t>(name[0])} << 24 |
           uint32_t{static_cast<uint8_t>(name[1])} << 16 |
           uint32_t{static_cast<uint8_t>(name[2])} << 8 | static_cast<uint8_t>(name[3]);
}
constexpr uint32_t idatType = chunkType("IDAT"), iendType = chunkType("IEND"),
                   ihdrType = chunkType("IHDR");

uint32_t bigEndianWord(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Four ASCII letters, as libpng demands of every chunk type.
bool lettersOnly(uint32_t type) {
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned c = type >> shift & 0xFF;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

// The two bytes before the deflate data as nearly every encoder writes
// them: method 8, a 32 KB window, no preset dictionary, the check right.
bool commonZlibHeader(uint8_t method, uint8_t flags) {
    return method == 0x78 && (flags & 0x20) == 0 && (method * 256u + flags) % 31 == 0;
}

} // namespace

struct PngFastRows::State {
    FILE* file = nullptr;
    std::size_t rowBytes = 0; // without the filter byte
    int pixelBytes = 1;
    uint32_t rowsLeft = 0;
    inflate_state inflate{};
    std::vector<uint8_t> input;
    uint32_t chunkLeft = 0;     // bytes of a large chunk not read into `input` yet
    bool pendingHeader = false; // a chunk header read past the IDAT chunks
    uint32_t pendingLength = 0, pendingType = 0;
    std::vector<uint8_t> batch; // filter byte and row, row after row
    std::size_t batchRows = 0, rowsInBatch = 0, nextInBatch = 0;
    std::vector<uint8_t> carried; // the last row of the batch before

    ~State() {
        if (file) dos::fclose(file);
    }

    bool read(void* into, std::size_t bytes) { return dos::fread(into, 1, bytes, file) == bytes; }

    bool readChunkHeader(uint32_t& length, uint32_t& type) {
        std::array<uint8_t, chunkHeaderBytes> header{};
        if (!read(header.data(), header.size())) return false;
        length = bigEndianWord(header.data());
        type = bigEndianWord(header.data() + 4);
        return true;
    }

    // Reads a chunk's data through and compares its CRC; the file is left
    // after the CRC, or at the data's start when `rewind`.
    bool chunkCrcHolds(uint32_t type, uint32_t length, bool rewind) {
        const long start = dos::ftell(file);
        std::array<uint8_t, 4> typeBytes{
            static_cast<uint8_t>(type >> 24), static_cast<uint8_t>(type >> 16),
            static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)};
        uint32_t crc = crc32_gzip_refl(0, typeBytes.data(), typeBytes.size());
        for (uint32_t left = length; left > 0;) {
            const auto piece = static_cast<uint32_t>(std::min<std::size_t>(left, input.size()));
            if (!read(input.data(), piece)) return false;
            crc = crc32_gzip_refl(crc, input.data(), piece);
            left -= piece;
        }
        std::array<uint8_t, crcBytes> stored{};
        if (!read(stored.data(), stored.size()) || bigEndianWord(stored.data()) != crc)
            return false;
        return !rewind || (start >= 0 && dos::fseek(file, start, SEEK_SET) == 0);
    }

    // Makes an IDAT chunk's data the inflate's input: a chunk that fits
    // whole, checked; a larger one checked, then read piece by piece.
    bool takeChunk(uint32_t length) {
        inflate.avail_in = 0;
        if (length > input.size()) {
            if (!chunkCrcHolds(idatType, length, true)) return false;
            chunkLeft = length;
            return nextPiece();
        }
        std::array<uint8_t, crcBytes> stored{};
        if (!read(input.data(), length) || !read(stored.data(), stored.size())) return false;
        const std::array<uint8_t, 4> typeBytes{'I', 'D', 'A', 'T'};
        uint32_t crc = crc32_gzip_refl(0, typeBytes.data(), typeBytes.size());
        if (bigEndianWord(stored.data()) != crc32_gzip_refl(crc, input.data(), length))
            return false;
        inflate.next_in = input.data();
        inflate.avail_in = length;
        return true;
    }

    // The next piece of a large chunk (its CRC already checked).
    bool nextPiece() {
        const auto piece = static_cast<uint32_t>(std::min<std::size_t>(chunkLeft, input.size()));
        if (!read(input.data(), piece)) return false;
        chunkLeft -= piece;
        std::array<uint8_t, crcBytes> skipped{};
        if (chunkLeft == 0 && !read(skipped.data(), skipped.size())) return false;
        inflate.next_in = input.data();
        inflate.avail_in = piece;
        return true;
    }

    // More input for the inflate: false at the end of the IDAT chunks (the
    // header that follows kept) or when something is not right.
    bool moreInput() {
        if (chunkLeft > 0) return nextPiece();
        for (;;) {
            uint32_t length = 0, type = 0;
            if (!readChunkHeader(length, type)) return false;
            if (type != idatType || length > largestChunkLength) {
                pendingHeader = true;
                pendingLength = length;
                pendingType = type;
                return false;
            }
            if (!takeChunk(length)) return false;
            if (inflate.avail_in > 0) return true;
        }
    }

    // Inflates exactly `bytes` into `into`: false on a bad stream, one that
    // ends first or input that ends first.
    // With `andOneMore`, one byte more is inflated after them.
    bool inflateInto(uint8_t* into, std::size_t bytes, bool andOneMore) {
        inflate.next_out = into;
        inflate.avail_out = static_cast<uint32_t>(bytes + (andOneMore ? 1 : 0));
        while (inflate.avail_out > 0) {
            if (inflate.block_state == ISAL_BLOCK_FINISH) return false;
            const uint32_t before = inflate.avail_out;
            if (isal_inflate(&inflate) < 0) return false;
            if (inflate.avail_out == 0) break;
            if (inflate.avail_in == 0) {
                if (inflate.block_state != ISAL_BLOCK_FINISH && !moreInput()) return false;
            } else if (inflate.avail_out == before) {
                return false; // no progress with input left: not a stream we know
            }
        }
        return true;
    }

    // The next batch of rows, and what zlib reads after a row before libpng
    // hands it out: the next symbol, with any block header in between, so
    // the byte after the batch is inflated too (kept for the next batch);
    // after the last row, the stream to its end and the chunk it ends in
    // (libpng reads them before it hands out the last row).
    bool fillBatch() {
        const std::size_t stride = rowBytes + 1;
        if (rowsInBatch > 0) {
            std::memcpy(carried.data(), batch.data() + (rowsInBatch - 1) * stride + 1, rowBytes);
            batch[0] = batch[rowsInBatch * stride];
        }
        const std::size_t have = rowsInBatch > 0 ? 1 : 0;
        rowsInBatch = std::min<std::size_t>(batchRows, rowsLeft);
        nextInBatch = 0;
        const std::size_t bytes = rowsInBatch * stride;
        const bool last = rowsInBatch == rowsLeft;
        if (inflateInto(batch.data() + have, bytes - have, !last) && (!last || streamEnds()))
            return true;
        rowsInBatch = 0;
        return false;
    }

    // The deflate stream to its end (more image data than rows is what
    // libpng lets by), then its Adler-32's four bytes.
    bool streamEnds() {
        std::vector<uint8_t> spare(batchBytes);
        while (inflate.block_state != ISAL_BLOCK_FINISH) {
            inflate.next_out = spare.data();
            inflate.avail_out = static_cast<uint32_t>(spare.size());
            const uint32_t inBefore = inflate.avail_in;
            if (isal_inflate(&inflate) < 0) return false;
            if (inflate.block_state == ISAL_BLOCK_FINISH) break;
            if (inflate.avail_in == 0) {
                if (inflate.avail_out > 0 && !moreInput()) return false;
            } else if (inflate.avail_in == inBefore && inflate.avail_out > 0) {
                return false;
            }
        }
        // The inflate keeps what it read past the final block in its bit
        // buffer: the whole bytes there come first.
        const auto buffered = static_cast<std::size_t>(std::max(inflate.read_in_length, 0) / 8);
        for (std::size_t needed = adlerBytes - std::min(adlerBytes, buffered); needed > 0;) {
            if (inflate.avail_in == 0 && !moreInput()) return false;
            const std::size_t taken = std::min<std::size_t>(needed, inflate.avail_in);
            inflate.next_in += taken;
            inflate.avail_in -= static_cast<uint32_t>(taken);
            needed -= taken;
        }
        return true;
    }

    // The rest of the last IDAT (checked already), then every chunk to
    // IEND read through and checked.
    bool chunksEnd() {
        if (chunkLeft > 0 &&
            (dos::fseek(file, static_cast<long>(chunkLeft + crcBytes), SEEK_CUR) != 0))
            return false;
        chunkLeft = 0;
        for (;;) {
            uint32_t length = pendingLength, type = pendingType;
            if (!pendingHeader && !readChunkHeader(length, type)) return false;
            pendingHeader = false;
            if (length > largestChunkLength || !lettersOnly(type) || type == ihdrType) return false;
            if (!chunkCrcHolds(type, length, false)) return false;
            if (type == iendType) return true;
        }
    }
};

PngFastRows::PngFastRows(std::unique_ptr<State> s) : state(std::move(s)) {}
PngFastRows::~PngFastRows() = default;

std::unique_ptr<PngFastRows> PngFastRows::open(const char* name, long idatData, uint32_t width,
                                               uint32_t length, int bitDepth) {
    if ((bitDepth != 8 && bitDepth != 16) || width == 0 || length == 0 ||
        idatData < static_cast<long>(chunkHeaderBytes))
        return nullptr;
    std::unique_ptr<State> s;
    try {
        s = std::make_unique<State>();
        s->pixelBytes = bitDepth / 8;
        s->rowBytes = static_cast<std::size_t>(width) * s->pixelBytes;
        s->rowsLeft = length;
        s->batchRows = std::max<std::size_t>(1, batchBytes / (s->rowBytes + 1));
        s->batch.resize(s->batchRows * (s->rowBytes + 1) + 1);
        s->carried.assign(s->rowBytes, 0);
        s->input.resize(inputBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    s->file = dos::fopen(name, "rb");
    uint32_t chunkLength = 0, type = 0;
    if (!s->file ||
        dos::fseek(s->file, idatData - static_cast<long>(chunkHeaderBytes), SEEK_SET) != 0 ||
        !s->readChunkHeader(chunkLength, type) || type != idatType || chunkLength < 2 ||
        chunkLength > largestChunkLength || !s->takeChunk(chunkLength))
        return nullptr;
    if (s->inflate.avail_in < 2 || !commonZlibHeader(s->inflate.next_in[0], s->inflate.next_in[1]))
        return nullptr;
    uint8_t* const afterHeader = s->inflate.next_in + 2;
    const uint32_t left = s->inflate.avail_in - 2;
    isal_inflate_init(&s->inflate);
    s->inflate.crc_flag = ISAL_DEFLATE;
    s->inflate.next_in = afterHeader;
    s->inflate.avail_in = left;
    return std::unique_ptr<PngFastRows>(new PngFastRows(std::move(s)));
}

const uint8_t* PngFastRows::nextRow() {
    State& s = *state;
    if (s.rowsLeft == 0) return nullptr;
    if (s.nextInBatch == s.rowsInBatch && !s.fillBatch()) return nullptr;
    const std::size_t stride = s.rowBytes + 1;
    uint8_t* row = s.batch.data() + s.nextInBatch * stride;
    const uint8_t* above = s.nextInBatch > 0 ? row - stride + 1 : s.carried.data();
    if (!png_unfilter::unfilterRow(row[0], row + 1, above, s.rowBytes, s.pixelBytes))
        return nullptr;
    ++s.nextInBatch;
    --s.rowsLeft;
    return row + 1;
}

bool PngFastRows::finish() {
    State& s = *state;
    return s.rowsLeft == 0 && s.chunksEnd();
}
