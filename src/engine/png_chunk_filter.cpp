// The filter is a read-only stdio cookie stream over the source: it passes
// the signature, then each chunk's 8-byte head and its data and checksum,
// except the ancillary chunks (a lower-case first letter) that are too large
// or too many, whose bytes it reads into a small scratch buffer and drops.
// Memory is that buffer whatever the file declares.
#include "engine/png_chunk_filter.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t signatureBytes = 8;
constexpr std::size_t chunkHeadBytes = 8; // length and type
constexpr std::size_t checksumBytes = 4;
constexpr uint8_t ancillaryBit = 0x20; // lower case in the type's first letter

struct ChunkFilter {
    FILE* source = nullptr;
    std::size_t signatureLeft = signatureBytes;
    std::array<uint8_t, chunkHeadBytes> head{};
    std::size_t headHave = 0; // bytes of the next chunk's head read
    std::size_t headSent = 0; // bytes of a passed chunk's head handed out
    uint64_t passLeft = 0;    // data and checksum of the chunk passing
    png_uint_32 ancillarySeen = 0;
    std::array<uint8_t, 4096> scratch{};
};

// Reads the next chunk's head; drops the chunk when it is beyond the
// bounds. False at the end of the source.
bool startChunk(ChunkFilter& filter) {
    while (true) {
        while (filter.headHave < chunkHeadBytes) {
            const std::size_t got = std::fread(filter.head.data() + filter.headHave, 1,
                                               chunkHeadBytes - filter.headHave, filter.source);
            if (got == 0) return false;
            filter.headHave += got;
        }
        filter.headHave = 0;
        const uint64_t length = uint64_t{filter.head[0]} << 24 | uint64_t{filter.head[1]} << 16 |
                                uint64_t{filter.head[2]} << 8 | filter.head[3];
        const bool ancillary = (filter.head[4] & ancillaryBit) != 0;
        const bool kept = !ancillary || (length <= largestAncillaryBytes &&
                                         ++filter.ancillarySeen <= mostAncillaryChunks);
        if (kept) {
            filter.headSent = 0;
            filter.passLeft = length + checksumBytes;
            return true;
        }
        for (uint64_t left = length + checksumBytes; left > 0;) {
            const std::size_t want = left < filter.scratch.size() ? static_cast<std::size_t>(left)
                                                                  : filter.scratch.size();
            const std::size_t got = std::fread(filter.scratch.data(), 1, want, filter.source);
            if (got == 0) return false;
            left -= got;
        }
    }
}

ssize_t readFiltered(void* cookie, char* into, std::size_t size) {
    auto& filter = *static_cast<ChunkFilter*>(cookie);
    std::size_t given = 0;
    while (given < size) {
        if (filter.signatureLeft > 0) {
            const std::size_t got = std::fread(
                into + given, 1, std::min(size - given, filter.signatureLeft), filter.source);
            if (got == 0) break;
            filter.signatureLeft -= got;
            given += got;
        } else if (filter.headSent < chunkHeadBytes && filter.passLeft > 0) {
            const std::size_t count = std::min(size - given, chunkHeadBytes - filter.headSent);
            std::memcpy(into + given, filter.head.data() + filter.headSent, count);
            filter.headSent += count;
            given += count;
        } else if (filter.passLeft > 0) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<uint64_t>(size - given, filter.passLeft));
            const std::size_t got = std::fread(into + given, 1, want, filter.source);
            if (got == 0) break;
            filter.passLeft -= got;
            given += got;
        } else if (!startChunk(filter)) {
            break;
        }
    }
    return static_cast<ssize_t>(given);
}

int closeFilter(void* cookie) {
    delete static_cast<ChunkFilter*>(cookie);
    return 0;
}

} // namespace

FILE* openBoundedPngStream(FILE* source) {
    auto* filter = new (std::nothrow) ChunkFilter;
    if (!filter) return nullptr;
    filter->source = source;
    const cookie_io_functions_t functions{readFiltered, nullptr, nullptr, closeFilter};
    FILE* stream = fopencookie(filter, "rb", functions);
    if (!stream) delete filter;
    return stream;
}
