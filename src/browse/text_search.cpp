// The search in a stream; see text_search.h.
#include "browse/text_search.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t lineFeed = 10;

// A search that ignores case compares bytes through this table: the ASCII
// letters a-z as A-Z, every other byte as it is.
constexpr std::array<uint8_t, 256> foldedByte = [] {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] =
            static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return table;
}();

// Folds `count` bytes in place as foldedByte does, sixteen at a time where
// SSE2 is there.
void foldBytes(uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // a-z are the bytes that, less 'a' + 128, come out below -128 + 26 as
    // signed bytes; those lose 0x20.
    const __m128i shift = _mm_set1_epi8(static_cast<char>('a' + 128));
    const __m128i letters = _mm_set1_epi8(static_cast<char>(-128 + 26));
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 16 <= count; i += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i lower = _mm_cmpgt_epi8(letters, _mm_sub_epi8(sixteen, shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i),
                         _mm_sub_epi8(sixteen, _mm_and_si128(lower, caseBit)));
    }
#endif
    for (; i < count; ++i) bytes[i] = foldedByte[bytes[i]];
}

} // namespace

std::optional<TextHit> findInStream(std::string_view text, bool exact, int64_t startOffset,
                                    int64_t endOffset, const ReadBlock& read,
                                    std::size_t blockBytes) {
    const std::size_t length = text.size();
    if (length == 0 || length > maxSearchLength) return std::nullopt;
    blockBytes = std::clamp<std::size_t>(blockBytes, 1, searchBlockBytes);
    std::array<uint8_t, maxSearchLength> wanted;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        wanted[i] = exact ? c : foldedByte[c];
    }

    // The stream is read in blocks behind the last length - 1 bytes of the
    // block before (where a hit may begin); the bytes before any hit still
    // to come are passed over for the last line feed, whose next byte is
    // the start of the hit's line. The block is on the stack: 64 KB.
    std::array<uint8_t, maxSearchLength + searchBlockBytes> buffer;
    int64_t lineStart = startOffset;
    std::size_t kept = 0;              // bytes carried over from the block before
    int64_t bufferStart = startOffset; // the stream offset of buffer[0]
    int64_t position = startOffset;    // the next byte to read
    const auto passLineFeeds = [&](std::size_t count) {
        if (const void* lineFeedAt = memrchr(buffer.data(), lineFeed, count))
            lineStart = bufferStart + (static_cast<const uint8_t*>(lineFeedAt) - buffer.data()) + 1;
    };
    while (position < endOffset) {
        const std::size_t asked =
            static_cast<std::size_t>(std::min<int64_t>(int64_t(blockBytes), endOffset - position));
        const std::size_t got = read(buffer.data() + kept, asked);
        if (got == 0) break;
        if (!exact) foldBytes(buffer.data() + kept, got);
        position += static_cast<int64_t>(got);
        const std::size_t filled = kept + got;
        if (const void* hit = memmem(buffer.data(), filled, wanted.data(), length)) {
            const std::size_t at =
                static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - buffer.data());
            passLineFeeds(at);
            return TextHit{bufferStart + static_cast<int64_t>(at), lineStart};
        }
        const std::size_t carried = std::min(filled, length - 1);
        const std::size_t passed = filled - carried;
        passLineFeeds(passed);
        std::memmove(buffer.data(), buffer.data() + passed, carried);
        kept = carried;
        bufferStart += static_cast<int64_t>(passed);
        if (got < asked) break; // the end of the stream
    }
    return std::nullopt;
}
