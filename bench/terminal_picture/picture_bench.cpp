// Encoding a whole display frame for the terminal: the sixel encoder of our
// own against libsixel's on the same palette frame, and the kitty RGB
// encoder; time and bytes (the "bytes" counter) for 640x400 and 1024x768
// frames of random dots in 2 colours (0 and 15, a two-colour stereogram on
// a 256-colour mode) and in 256 colours; and the whole picture of every
// display mode as it is sent, in bands, by sixel and by kitty.
#include <benchmark/benchmark.h>
#include <sixel.h>

#include <algorithm>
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

// A whole picture of each display mode as the terminal gets it: bands of
// 16 rows (a text row of 16 pixels), unenlarged; in two colours (0 and 15,
// 0 and 1 on the two-colour mode: a plot's default) and in all the mode's
// colours. Protocol 0 is sixel, 1 kitty.
void BM_Picture(benchmark::State& state) {
    const bool kitty = state.range(0) == 1;
    const int width = static_cast<int>(state.range(1));
    const int height = static_cast<int>(state.range(2));
    const int modeColours = static_cast<int>(state.range(3));
    const bool twoColours = state.range(4) == 2;
    FrameBuffer frame = dotFrame(width, height, twoColours ? 2 : 256);
    if (modeColours == 2)
        for (uint8_t& dot : frame.pixels) dot = dot ? 1 : 0;
    else if (!twoColours)
        for (uint8_t& dot : frame.pixels) dot = static_cast<uint8_t>(dot % modeColours);
    constexpr int bandRows = 16;
    SixelEncoder sixel;
    KittyEncoder kittyEncoder;
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int first = 0; first < height; first += bandRows) {
            out.clear();
            const int rows = std::min(bandRows, height - first);
            if (kitty)
                kittyEncoder.encodeBand(frame, vgaDefaultPalette(), 1, first, rows, 1, out);
            else
                sixel.encodeBand(frame, vgaDefaultPalette(), 1, first, rows, out);
            bytes += out.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void displayModes(benchmark::internal::Benchmark* benchmark) {
    const int modes[][3] = {{320, 200, 256},  {640, 400, 256}, {640, 480, 256}, {800, 600, 256},
                            {1024, 768, 256}, {640, 350, 16},  {1024, 768, 16}, {720, 348, 2}};
    for (int protocol : {0, 1})
        for (const auto& mode : modes)
            for (int colours : {2, mode[2]}) {
                if (colours == 2 && mode[2] == 2 && colours != mode[2]) continue;
                benchmark->Args({protocol, mode[0], mode[1], mode[2], colours});
                if (mode[2] == 2) break;
            }
    benchmark->ArgNames({"kitty", "w", "h", "modeColours", "colours"})
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Picture)->Apply(displayModes);
BENCHMARK(BM_SixelOwn)->Apply(frameSizes);
BENCHMARK(BM_Libsixel)->Apply(frameSizes);
BENCHMARK(BM_KittyRgb)->Apply(frameSizes);

} // namespace
