// mirl animate's speed at 1024 x 768 (classic, pattern width 128, two
// colours; a disc that moves 4 dots a frame): the frames alone (each the
// own-size picture mirl plot makes, drawn on the in-memory picture
// display) and the frames into each format's writer, in frames a second
// (items_per_second). The memory a run takes as the frames grow in number
// is measured by memory_flat.sh, beside this.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "animate/depth_sequence.h"
#include "animate/frame_sink.h"
#include "app/animate_frames.h"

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

struct Frames {
    std::vector<DepthMap> maps;
    FramePlotter plotter;
    Frames() {
        for (int k = 0; k < distinctMaps; ++k) maps.push_back(discMap(k));
        std::string why;
        plotter.start(PlotOptions{}, &why);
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
        if (!made.plotter.plot(made.maps[k++ % distinctMaps], 0, frame, &why))
            state.SkipWithError(why.c_str());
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
    made.plotter.plot(made.maps[0], 0, frame, &why);
    std::unique_ptr<FrameSink> sink =
        openFrameSink(*formatOfPath(path), path, frame.width, frame.height, {}, &why);
    if (!sink) {
        state.SkipWithError(why.c_str());
        return;
    }
    long k = 0;
    for (auto _ : state) {
        made.plotter.plot(made.maps[k++ % distinctMaps], 0, frame, &why);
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

} // namespace
