// Arbitrary bytes as an animation's input: the first line a frame name,
// read as a pattern (a name must come of it or nothing, its one conversion
// replaced and nothing else changed), the rest a PNG depth map read as a
// frame and, when readable, made into a frame by either algorithm and
// given the GIF writer's colours. The frame must be the map's width and
// its length plus the bars' rows; its colours a palette index each.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "animate/depth_sequence.h"
#include "animate/frame_colours.h"
#include "animate/frame_list.h"
#include "animate/frame_synthesis.h"
#include "engine/stereogram.h"
#include "fuzz_support.h"

namespace {

// Synthesis costs dots times the pattern: small maps search as much.
constexpr long largestMap = 1L << 16;

void checkPattern(const std::string& pattern) {
    for (const long number : {0L, 7L, 123456L}) {
        const std::optional<std::string> name = patternName(pattern, number);
        if (!name) return;
        if (name->find(std::to_string(number)) == std::string::npos) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    startFuzzing();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t end = bytes.find('\n');
    if (end == std::string::npos) {
        checkPattern(bytes);
        return 0;
    }
    checkPattern(bytes.substr(0, end));
    writeFuzzFile("FRAME.PNG", data + end + 1, size - end - 1);
    static const std::string name = scratchPath("FRAME.PNG");
    DepthMap map;
    std::string why;
    if (!readDepthMap(name, map, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    const long samples = static_cast<long>(map.header.width) * map.header.length;
    if (static_cast<long>(map.samples.size()) != samples) std::abort();
    if (samples > largestMap || map.header.maxValue < 1) return 0;
    PlotRecipe recipe;
    recipe.algorithm = end % 2 ? PlotAlgorithm::symmetric : PlotAlgorithm::classic;
    recipe.patternWidth = std::max(1, map.header.width / 8);
    recipe.maxElevation = recipe.patternWidth / 3;
    recipe.maxValue = map.header.maxValue;
    recipe.crossEyed = end % 3 == 0;
    FrameSynthesis synthesis(recipe);
    const AnimationFrame frame = synthesis.make(map, static_cast<int16_t>(end & 0x7FFF));
    const int bars =
        alignmentBarHalf(map.header.width) > 0 ? 2 * alignmentBarHalf(map.header.width) : 0;
    if (frame.width != map.header.width || frame.height != map.header.length + bars ||
        frame.pixels.size() != static_cast<std::size_t>(frame.width) * frame.height)
        std::abort();
    const FrameColours colours = frameColours(frame, 256);
    if (colours.indices.size() != frame.pixels.size() || colours.palette.size() > 256) std::abort();
    for (const uint8_t index : colours.indices)
        if (index >= colours.palette.size()) std::abort();
    return 0;
}
