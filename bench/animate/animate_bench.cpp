// mirl animate's speed at 1024 x 768 (classic, pattern width 128, two
// colours; a disc that moves 4 dots a frame): the frames alone (each the
// own-size picture mirl plot makes, through the row synthesis) and the frames into each format's
// writer, in frames a second (items_per_second). The memory a run takes as the frames grow in
// number is measured by memory_flat.sh, beside this; the share of the picture that changes from
// frame to frame with each --dots mode by BM_DotsChanges.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animate/depth_sequence.h"
#include "animate/frame_sink.h"
#include "animate/frame_synthesis.h"
#include "engine/stereogram.h"

namespace {

constexpr int mapWidth = 1024;
constexpr int mapHeight = 768;
constexpr int distinctMaps = 8;

// Frame k's map: a disc of radius 200, 4 dots further right each frame.
DepthMap discMap(int k) {
    DepthMap map;
    map.header = ElevationHeader{mapWidth, mapHeight, 1, 255};
    map.samples.resize(static_cast<std::size_t>(mapWidth) * mapHeight);
    const int centreX = 400 + 4 * k, centreY = mapHeight / 2, radius = 200;
    for (int y = 0; y < mapHeight; ++y)
        for (int x = 0; x < mapWidth; ++x) {
            const int dx = x - centreX, dy = y - centreY;
            map.samples[static_cast<std::size_t>(y) * mapWidth + x] =
                dx * dx + dy * dy < radius * radius ? int16_t{180} : int16_t{0};
        }
    return map;
}

// The recipe the setting rules give a 1024-dot map: pattern 128, elevation 42.
PlotRecipe discRecipe() {
    PlotRecipe recipe;
    recipe.patternWidth = mapWidth / 8;
    recipe.maxElevation = recipe.patternWidth / 3;
    recipe.maxValue = 255;
    return recipe;
}

struct Frames {
    std::vector<DepthMap> maps;
    FrameSynthesis synthesis{discRecipe()};
    Frames() {
        for (int k = 0; k < distinctMaps; ++k) maps.push_back(discMap(k));
    }
};

Frames& frames() {
    static Frames made;
    return made;
}

void BM_FrameSynthesis(benchmark::State& state) {
    Frames& made = frames();
    AnimationFrame frame;
    std::string why;
    long k = 0;
    for (auto _ : state) {
        frame = made.synthesis.make(made.maps[k++ % distinctMaps], 0);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameSynthesis)->Unit(benchmark::kMillisecond);

void BM_FramesInto(benchmark::State& state, const char* name) {
    Frames& made = frames();
    const std::string path =
        std::filesystem::temp_directory_path() / ("mirl-bench-" + std::string(name));
    AnimationFrame frame;
    std::string why;
    frame = made.synthesis.make(made.maps[0], 0);
    std::unique_ptr<FrameSink> sink =
        openFrameSink(*formatOfPath(path), path, frame.width, frame.height, {}, &why);
    if (!sink) {
        state.SkipWithError(why.c_str());
        return;
    }
    long k = 0;
    for (auto _ : state) {
        frame = made.synthesis.make(made.maps[k++ % distinctMaps], 0);
        if (!sink->addFrame(frame, &why)) state.SkipWithError(why.c_str());
    }
    sink->finish(&why);
    state.counters["bytes_per_frame"] = static_cast<double>(std::filesystem::file_size(path)) /
                                        static_cast<double>(state.iterations());
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_FramesInto, apng, "a.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramesInto, gif, "a.gif")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramesInto, webp, "a.webp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramesInto, matroska_ffv1, "a.mkv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FramesInto, mp4_h264_rgb, "a.mp4")->Unit(benchmark::kMillisecond);

// How much of the picture changes from one frame to the next, with the
// seed of each --dots mode (steady: the same; fresh: one more a frame): the
// share of pixels changed on the moving disc (where either frame's map is
// raised), on the ground beside it (the rows the disc crosses) and on the
// ground elsewhere, as counters; and whether a single frame shows the disc:
// the share of white dots on it and on the ground in each frame. The
// picture's dot (x, y) shows the map's
// (x - pattern / 2, y - 2h): the rows centred by half a pattern, moved down
// by the bars.
void BM_DotsChanges(benchmark::State& state, bool fresh) {
    Frames& made = frames();
    constexpr int pattern = mapWidth / 8;
    constexpr int barRows = 2 * (mapWidth / 200);
    std::vector<uint32_t> previous;
    std::string why;
    long changed[3] = {}, counted[3] = {};
    long white[2] = {}, seen[2] = {}; // in one frame: on the disc, on the ground
    long k = 0;
    for (auto _ : state) {
        const int index = static_cast<int>(k % distinctMaps);
        if (index == 0) previous.clear();
        const AnimationFrame frame =
            made.synthesis.make(made.maps[index], static_cast<int16_t>(fresh ? k : 0));
        const auto mapAt = [&](int map, int x, int y) {
            const int mapX = x - pattern / 2;
            if (mapX < 0 || mapX >= mapWidth) return 0;
            return int{
                made.maps[map].samples[static_cast<std::size_t>(y - barRows) * mapWidth + mapX]};
        };
        for (int y = barRows; y < mapHeight + barRows; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int part = mapAt(index, x, y) > 0 ? 0 : 1;
                ++seen[part];
                white[part] +=
                    frame.pixels[static_cast<std::size_t>(y) * frame.width + x] == 0xFFFFFF;
            }
        if (!previous.empty()) {
            for (int y = barRows; y < mapHeight + barRows; ++y) {
                bool shapeRow = false;
                for (int x = 0; x < frame.width && !shapeRow; ++x)
                    shapeRow = mapAt(index, x, y) > 0 || mapAt(index - 1, x, y) > 0;
                for (int x = 0; x < frame.width; ++x) {
                    const int part = mapAt(index, x, y) > 0 || mapAt(index - 1, x, y) > 0 ? 0
                                     : shapeRow                                           ? 1
                                                                                          : 2;
                    const std::size_t at = static_cast<std::size_t>(y) * frame.width + x;
                    ++counted[part];
                    changed[part] += frame.pixels[at] != previous[at];
                }
            }
        }
        previous.assign(frame.pixels.begin(), frame.pixels.end());
        ++k;
    }
    state.counters["shape_white"] = static_cast<double>(white[0]) / static_cast<double>(seen[0]);
    state.counters["ground_white"] = static_cast<double>(white[1]) / static_cast<double>(seen[1]);
    const char* names[] = {"shape_changed", "beside_changed", "elsewhere_changed"};
    for (int part = 0; part < 3; ++part)
        state.counters[names[part]] =
            counted[part] ? static_cast<double>(changed[part]) / static_cast<double>(counted[part])
                          : 0;
}
BENCHMARK_CAPTURE(BM_DotsChanges, steady, false)->Iterations(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DotsChanges, fresh, true)->Iterations(64)->Unit(benchmark::kMillisecond);

} // namespace
