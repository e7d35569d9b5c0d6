// The viewer's search as a pure function of the bytes: a text looked for in
// a stream read block by block, exactly or ignoring the case of the letters
// a-z, with the start of the line the hit lies in. It keeps one block and
// the last bytes of the one before (where a hit may begin), never the
// stream; the viewer feeds it its file, the tests strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

// Longer texts than the viewer's search field holds are never found.
inline constexpr std::size_t maxSearchLength = 255;
// The stream is read this many bytes at a time at most.
inline constexpr std::size_t searchBlockBytes = 64 * 1024;

struct TextHit {
    int64_t offset;    // the stream offset of the hit's first byte
    int64_t lineStart; // the offset after the last line feed before it, or startOffset

    bool operator==(const TextHit&) const = default;
};

// Reads up to `most` bytes of the stream into `into`; how many it read, 0
// at its end.
using ReadBlock = std::function<std::size_t(uint8_t* into, std::size_t most)>;

// The first place from startOffset (the offset of the stream's first byte,
// a line start) on where `text` stands, reading no further than `endOffset`
// in blocks of at most blockBytes (1 to searchBlockBytes), or none (also for
// an empty text, or one longer than maxSearchLength).
std::optional<TextHit> findInStream(std::string_view text, bool exact, int64_t startOffset,
                                    int64_t endOffset, const ReadBlock& read,
                                    std::size_t blockBytes = searchBlockBytes);
