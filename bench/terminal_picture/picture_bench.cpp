// Encoding a whole display frame for the terminal: the sixel encoder of our
// own against libsixel's on the same palette frame, and the kitty RGB
// encoder; time and bytes (the "bytes" counter) for 640x400 and 1024x768
// frames of random dots in 2 colours (0 and 15, a two-colour stereogram on
// a 256-colour mode) and in 256 colours.
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <string>

#include "platform/terminal_picture/picture_encoders.h"

namespace {

FrameBuffer dotFrame(int width, int height, int colours) {
    FrameBuffer frame;
    frame.reset(width, height, 256);
    uint32_t state = 1;
    for (uint8_t& dot : frame.pixels) {
        state = state * 22695477u + 1;
        const uint32_t r = state >> 16 & 0x7FFF;
        dot = colours == 2 ? static_cast<uint8_t>((r & 1) * 15) : static_cast<uint8_t>(r & 0xFF);
    }
    return frame;
}

void setSize(benchmark::State& state, int& width, int& height, int& colours) {
    width = static_cast<int>(state.range(0));
    height = static_cast<int>(state.range(1));
    colours = static_cast<int>(state.range(2));
}

// Times `encode` (which fills `out` with one whole frame) on the state's frame.
template <typename Encode> void timeEncoder(benchmark::State& state, Encode encode) {
    int width, height, colours;
    setSize(state, width, height, colours);
    const FrameBuffer frame = dotFrame(width, height, colours);
    std::string out;
    for (auto _ : state) {
        out.clear();
        encode(frame, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_SixelOwn(benchmark::State& state) {
    SixelEncoder encoder;
    timeEncoder(state, [&](const FrameBuffer& frame, std::string& out) {
        encoder.encodeBand(frame, vgaDefaultPalette(), 1, 0, frame.height, out);
    });
}

void BM_KittyRgb(benchmark::State& state) {
    KittyEncoder encoder;
    timeEncoder(state, [&](const FrameBuffer& frame, std::string& out) {
        encoder.encodeBand(frame, vgaDefaultPalette(), 1, 0, frame.height, 1, out);
    });
}

int countBytes(char* data, int size, void* total) {
    (void)data;
    *static_cast<std::size_t*>(total) += static_cast<std::size_t>(size);
    return size;
}

void BM_Libsixel(benchmark::State& state) {
    int width, height, colours;
    setSize(state, width, height, colours);
    FrameBuffer frame = dotFrame(width, height, colours);
    unsigned char palette[256 * 3];
    for (int i = 0; i < 256; ++i) {
        palette[i * 3] = static_cast<unsigned char>(vgaDefaultPalette()[i] >> 16);
        palette[i * 3 + 1] = static_cast<unsigned char>(vgaDefaultPalette()[i] >> 8);
        palette[i * 3 + 2] = static_cast<unsigned char>(vgaDefaultPalette()[i]);
    }
    std::size_t total = 0;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (sixel_output_new(&output, countBytes, &total, nullptr) != SIXEL_OK ||
        sixel_dither_new(&dither, 256, nullptr) != SIXEL_OK) {
        state.SkipWithError("libsixel did not start");
        return;
    }
    sixel_dither_set_palette(dither, palette);
    sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
    std::size_t perFrame = 0;
    for (auto _ : state) {
        const std::size_t start = total;
        sixel_encode(frame.pixels.data(), width, height, 8, dither, output);
        perFrame = total - start;
    }
    state.counters["bytes"] = static_cast<double>(perFrame);
    sixel_dither_unref(dither);
    sixel_output_unref(output);
}

void frameSizes(benchmark::internal::Benchmark* benchmark) {
    for (int colours : {2, 256}) {
        benchmark->Args({640, 400, colours});
        benchmark->Args({1024, 768, colours});
    }
    benchmark->ArgNames({"w", "h", "colours"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SixelOwn)->Apply(frameSizes);
BENCHMARK(BM_Libsixel)->Apply(frameSizes);
BENCHMARK(BM_KittyRgb)->Apply(frameSizes);

} // namespace
