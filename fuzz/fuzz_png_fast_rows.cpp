// Arbitrary bytes as a PNG depth map, read both ways: through the fast
// reader of grey maps (libpng going on where it stops) and through libpng
// alone. Any difference traps: in whether it opens, the header, any row's
// samples, the row at which it is refused, or the verdict on its end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/png_import.h"
#include "fuzz_support.h"

namespace {

uint32_t bigEndianWord(const uint8_t* data) {
    return uint32_t{data[0]} << 24 | uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3];
}

// As the import's target: a small input may claim a gigapixel.
constexpr uint64_t largestPicture = uint64_t{1} << 22;
constexpr uint32_t mostLines = 4096;
constexpr std::size_t widthOffset = 16, heightOffset = 20;

struct Decoding {
    bool opened = false;
    int width = 0, length = 0, dataSize = 0, maxValue = 0;
    std::vector<uint8_t> samples; // every row handed out, one after another
    int rows = 0;
    bool endHolds = false;
    bool operator==(const Decoding&) const = default;
};

Decoding decode(const char* name, PngReading reading) {
    Decoding d;
    PngRows rows;
    d.opened = rows.open(name, reading);
    if (!d.opened) return d;
    d.width = rows.header.width;
    d.length = rows.header.length;
    d.dataSize = rows.header.dataSize;
    d.maxValue = rows.header.maxValue;
    std::vector<uint8_t> row(static_cast<std::size_t>(d.width) * d.dataSize);
    while (d.rows < d.length && rows.readSamples(row.data())) {
        d.samples.insert(d.samples.end(), row.begin(), row.end());
        ++d.rows;
    }
    d.endHolds = d.rows == d.length && rows.finish();
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    if (size > heightOffset + 4) {
        const uint64_t width = bigEndianWord(data + widthOffset);
        const uint64_t height = bigEndianWord(data + heightOffset);
        if (width * height > largestPicture || height > mostLines) return 0;
    }
    writeFuzzFile("MAP.PNG", data, size);
    static const std::string picture = scratchPath("MAP.PNG");
    if (!(decode(picture.c_str(), PngReading::fastest) ==
          decode(picture.c_str(), PngReading::libpngOnly)))
        std::abort();
    return 0;
}
