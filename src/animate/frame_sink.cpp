/*
 * Chooses the writer of an animation from the output's name. One table links extensions to
 * formats, and the lookup, the refusal text and the public list all read it, so a new extension
 * needs only a row there. A new format also needs a case in openFrameSink().
 */
#include "animate/frame_sink.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The array's size must equal the number of rows: a spare row would have an empty extension, which
// matches every path.
constexpr std::array<AnimationFormatRow, 6> formatRows{{
    {AnimationFormat::apng, ".png", "animated PNG (APNG), lossless"},
    {AnimationFormat::apng, ".apng", "animated PNG (APNG), lossless"},
    {AnimationFormat::gif, ".gif", "GIF, the frames' own colours (256 at most)"},
    {AnimationFormat::webp, ".webp", "lossless animated WebP"},
    {AnimationFormat::matroska, ".mkv", "FFV1 video in Matroska, lossless"},
    {AnimationFormat::mp4, ".mp4", "H.264 RGB 4:4:4 at quantiser 0 in MP4, lossless"},
}};

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
    // Keeps the subtraction below from going before the start of text.
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
                      [](char a, char b) {
                          // tolower is undefined for negative values, which a plain char may hold.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

} // namespace

std::span<const AnimationFormatRow> animationFormats() {
    return formatRows;
}

std::optional<AnimationFormat> formatOfPath(std::string_view path) {
    for (const AnimationFormatRow& row : formatRows)
        if (endsWithIgnoringCase(path, row.extension)) return row.format;
    return std::nullopt;
}

// The list in the message reads ".png, .apng, .gif, .webp, .mkv or .mp4".
std::string unknownFormatText(std::string_view path) {
    std::string known;
    for (std::size_t k = 0; k < formatRows.size(); ++k)
        known += std::string(k == 0                       ? ""
                             : k + 1 == formatRows.size() ? " or "
                                                          : ", ") +
                 std::string(formatRows[k].extension);
    return "no animation format is known for '" + std::string(path) + "': name it " + known;
}

std::unique_ptr<FrameSink> openFrameSink(AnimationFormat format, const std::string& path, int width,
                                         int height, const AnimationTiming& timing,
                                         std::string* why) {
    switch (format) {
    case AnimationFormat::apng:
        return openApngSink(path, width, height, timing, why);
    case AnimationFormat::gif:
        return openGifSink(path, width, height, timing, why);
    case AnimationFormat::webp:
        return openWebpSink(path, width, height, timing, why);
    // Both video formats share one sink, which is therefore also told the format.
    case AnimationFormat::matroska:
    case AnimationFormat::mp4:
        return openVideoSink(format, path, width, height, timing, why);
    }
    return nullptr;
}
