// Arbitrary bytes as a PNG picture to reveal: read as colours (any colour
// type), then decoded. When the reading succeeds the picture must be as
// large as its header says and the depth picture as large as it; when it
// fails it must say why and leave no picture. The repeat found is one the
// picture can hold, and the depth tells found pixels from the others.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/colour_png.h"
#include "engine/stereogram_reveal.h"
#include "fuzz_support.h"

namespace {

uint32_t bigEndianWord(const uint8_t* data) {
    return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

// Decoding costs dots times separations: small pictures search as much.
constexpr uint64_t largestPicture = uint64_t{1} << 16;
constexpr std::size_t widthOffset = 16, heightOffset = 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    if (size > heightOffset + 4 &&
        uint64_t{bigEndianWord(data + widthOffset)} * bigEndianWord(data + heightOffset) >
            largestPicture)
        return 0;
    writeFuzzFile("PICTURE.PNG", data, size);
    static const std::string name = scratchPath("PICTURE.PNG");
    ColourPicture picture;
    std::string why;
    if (!readColourPng(name, picture, &why)) {
        if (why.empty() || !picture.colours.empty()) std::abort();
        return 0;
    }
    if (picture.width != static_cast<int>(bigEndianWord(data + widthOffset)) ||
        picture.height != static_cast<int>(bigEndianWord(data + heightOffset)) ||
        picture.colours.size() != static_cast<std::size_t>(picture.width) * picture.height)
        std::abort();
    // The repeat found is within the searched distances, its rival another.
    const PictureRepeat repeat = findRepeat(picture);
    if (repeat.width < 0 || repeat.width > picture.width / 2 || repeat.rival < 0 ||
        (repeat.rival != 0 && (repeat.width == 0 || repeat.rival == repeat.width)))
        std::abort();
    const DepthPicture depth = revealDepth(picture, 0);
    if (depth.greys.size() != picture.colours.size() ||
        depth.found.size() != picture.colours.size())
        std::abort();
    // Only found pixels have a grey above 0, and `matched` counts them.
    long found = 0;
    for (std::size_t at = 0; at < depth.found.size(); ++at) {
        if (depth.found[at] > 1 || (depth.greys[at] > 0 && depth.found[at] == 0)) std::abort();
        found += depth.found[at];
    }
    if (found != depth.matched) std::abort();
    return 0;
}
