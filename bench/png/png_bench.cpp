// The PNG import's speed and memory: a 4096 x 4096 16-bit grey depth map
// (made row by row before the timing) loaded into temp.raw. The counters
// give the decoded megabytes a second and how far the process's peak
// resident memory rose above what it held before the first import: the
// import goes row by row, so that is a few rows, not the 32 MiB picture.
// The whole `mirl plot` against pamstereogram is plot_vs_pamstereogram.sh.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/png_import.h"
#include "support/headless.h"
#include "tui/screen.h"

namespace {

constexpr int mapSide = 4096;

long peakResident_KiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A hill of 16-bit samples, written through libpng one row at a time.
void writeDepthMap(const char* name) {
    FILE* file = std::fopen(name, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!file || !png || !info || setjmp(png_jmpbuf(png))) std::abort();
    png_init_io(png, file);
    png_set_IHDR(png, info, mapSide, mapSide, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(2 * mapSide);
    for (int y = 0; y < mapSide; ++y) {
        for (int x = 0; x < mapSide; ++x) {
            const long dx = x - mapSide / 2, dy = y - mapSide / 2;
            const long d = (dx * dx + dy * dy) / 256;
            const unsigned value = d < 65535 ? static_cast<unsigned>(65535 - d) : 0u;
            row[2 * x] = static_cast<uint8_t>(value >> 8);
            row[2 * x + 1] = static_cast<uint8_t>(value & 0xFF);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void BM_ImportPng16Bit4096(benchmark::State& state) {
    char pattern[] = "/tmp/mirl-bench-png-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(pattern);
    headless::start();
    initVideo("");
    writeDepthMap("DEPTH.PNG");
    const long before_KiB = peakResident_KiB();
    for (auto _ : state)
        if (importPng("DEPTH.PNG", "temp.raw") != 1) state.SkipWithError("import failed");
    state.SetBytesProcessed(state.iterations() * int64_t{mapSide} * mapSide * 2);
    state.counters["peak_rise_MiB"] = static_cast<double>(peakResident_KiB() - before_KiB) / 1024;
    state.counters["peak_resident_MiB"] = static_cast<double>(peakResident_KiB()) / 1024;
    state.counters["temp_raw_MiB"] =
        static_cast<double>(std::filesystem::file_size("temp.raw")) / (1024 * 1024);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ImportPng16Bit4096)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
