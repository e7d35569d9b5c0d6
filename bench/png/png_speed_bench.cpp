// The pieces of a whole job's PNG work, each alone:
// - the unfilter of one 8192-byte row, the scalar reference (code 0), the
//   machine's best (1) and SSE2 alone (2), for each filter at one and two
//   bytes a pixel;
// - an 8192 x 6144 8-bit depth map (the hill and plateau of
//   plot_vs_pamstereogram.sh, written by libpng at its defaults) read row
//   by row through the fast reader and through libpng alone;
// - the deflate of an 8192 x 6144 two-colour stereogram's packed rows:
//   ISA-L's levels 0 and 1 against zlib's level 1 and stored blocks, with
//   the compressed size as a counter;
// - the own-size PNG of such a picture written whole (writePalettePng).
#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/png_import.h"
#include "engine/unfilter.h"
#include "platform/graphics.h"
#include "platform/png_picture.h"

namespace {

constexpr int mapWidth = 8192, mapHeight = 6144;

void BM_Unfilter(benchmark::State& state) {
    const auto filter = static_cast<uint8_t>(state.range(0));
    const int pixelBytes = static_cast<int>(state.range(1));
    const auto code = state.range(2); // 0 scalar, 1 the machine's best, 2 SSE2 alone
    constexpr std::size_t bytes = 8192;
    std::mt19937 random(1);
    std::vector<uint8_t> above(bytes), row(bytes);
    for (auto& b : above) b = static_cast<uint8_t>(random());
    for (auto& b : row) b = static_cast<uint8_t>(random());
    for (auto _ : state) {
        if (code == 1)
            png_unfilter::unfilterRow(filter, row.data(), above.data(), bytes, pixelBytes);
        else if (code == 2)
            png_unfilter::unfilterRowSse2(filter, row.data(), above.data(), bytes, pixelBytes);
        else
            png_unfilter::unfilterRowScalar(filter, row.data(), above.data(), bytes, pixelBytes);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Unfilter)
    ->ArgNames({"filter", "pixel_bytes", "code"})
    ->ArgsProduct({{1, 2, 3, 4}, {1, 2}, {0, 1, 2}});

// The script's map: an elliptic hill (the ramp pgmramp -ellipse makes)
// with a plateau at full height over the middle fifth.
std::string depthMap() {
    static const std::string name = [] {
        const std::string path = "/tmp/mirl-bench-speed-" + std::to_string(::getpid()) + "-map.png";
        FILE* file = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (!file || !png || !info || setjmp(png_jmpbuf(png))) std::abort();
        png_init_io(png, file);
        png_set_IHDR(png, info, mapWidth, mapHeight, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(mapWidth);
        for (int y = 0; y < mapHeight; ++y) {
            for (int x = 0; x < mapWidth; ++x) {
                const double dx = (x - mapWidth / 2.0) / (mapWidth / 2.0);
                const double dy = (y - mapHeight / 2.0) / (mapHeight / 2.0);
                const double r = dx * dx + dy * dy;
                const bool plateau = x >= mapWidth * 2 / 5 && x < mapWidth * 3 / 5 &&
                                     y >= mapHeight * 2 / 5 && y < mapHeight * 3 / 5;
                row[x] = plateau ? 255 : r < 1 ? static_cast<uint8_t>(255 * (1 - r)) : 0;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::atexit([] { std::filesystem::remove(depthMap()); });
        return path;
    }();
    return name;
}

void BM_ReadDepthMap(benchmark::State& state) {
    const auto reading = state.range(0) ? PngReading::fastest : PngReading::libpngOnly;
    const std::string name = depthMap();
    std::vector<uint8_t> samples(mapWidth);
    for (auto _ : state) {
        PngRows rows;
        if (!rows.open(name.c_str(), reading)) state.SkipWithError("not opened");
        for (int y = 0; y < mapHeight; ++y)
            if (!rows.readSamples(samples.data())) state.SkipWithError("row refused");
        if (!rows.finish()) state.SkipWithError("end refused");
        state.counters["fast_rows"] = rows.rowsReadFast();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{mapWidth} * mapHeight);
}
BENCHMARK(BM_ReadDepthMap)
    ->ArgName("fast")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// A two-colour stereogram's rows: random dots repeated at a separation
// that follows the map, packed eight to a byte, each behind filter byte 0.
std::vector<uint8_t> twoColourRows() {
    std::mt19937 random(3);
    const std::size_t stride = 1 + mapWidth / 8;
    std::vector<uint8_t> rows(stride * mapHeight);
    std::vector<uint8_t> dots(mapWidth);
    for (int y = 0; y < mapHeight; ++y) {
        for (int x = 0; x < mapWidth; ++x) {
            const int separation = 128 - (x / 97 + y / 61) % 42;
            dots[x] = x < separation ? static_cast<uint8_t>(random() & 1) : dots[x - separation];
        }
        uint8_t* row = rows.data() + y * stride;
        for (int x = 0; x < mapWidth; ++x)
            row[1 + x / 8] = static_cast<uint8_t>(row[1 + x / 8] | dots[x] << (7 - x % 8));
    }
    return rows;
}

const std::vector<uint8_t>& pictureRows() {
    static const std::vector<uint8_t> rows = twoColourRows();
    return rows;
}

// Compresses the rows a row at a time (as the writer does): ISA-L at
// `level` 0 or 1, or zlib at `level` - 10 (10 stored, 11 its level 1).
std::size_t deflateRows(const std::vector<uint8_t>& rows, int level) {
    const std::size_t stride = 1 + mapWidth / 8;
    std::vector<uint8_t> out(64 << 10);
    std::size_t total = 0;
    if (level < 10) {
        isal_zstream stream{};
        std::vector<uint8_t> levelBuffer(ISAL_DEF_LVL1_DEFAULT);
        isal_deflate_init(&stream);
        stream.level = static_cast<uint32_t>(level);
        stream.level_buf = levelBuffer.data();
        stream.level_buf_size = static_cast<uint32_t>(levelBuffer.size());
        stream.gzip_flag = IGZIP_ZLIB;
        for (std::size_t at = 0; at <= rows.size(); at += stride) {
            const bool end = at == rows.size();
            stream.next_in = const_cast<uint8_t*>(rows.data()) + (end ? 0 : at);
            stream.avail_in = end ? 0 : static_cast<uint32_t>(stride);
            stream.end_of_stream = end ? 1 : 0;
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uint32_t>(out.size());
                isal_deflate(&stream);
                total += out.size() - stream.avail_out;
            } while (stream.avail_in > 0 || stream.avail_out == 0 ||
                     (end && stream.internal_state.state != ZSTATE_END));
        }
        return total;
    }
    z_stream stream{};
    deflateInit(&stream, level - 10);
    for (std::size_t at = 0; at <= rows.size(); at += stride) {
        const bool end = at == rows.size();
        stream.next_in = const_cast<uint8_t*>(rows.data()) + (end ? 0 : at);
        stream.avail_in = end ? 0 : static_cast<uInt>(stride);
        int result = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, end ? Z_FINISH : Z_NO_FLUSH);
            total += out.size() - stream.avail_out;
        } while (stream.avail_out == 0 || (end && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return total;
}

void BM_DeflateTwoColourRows(benchmark::State& state) {
    const std::vector<uint8_t>& rows = pictureRows();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = deflateRows(rows, static_cast<int>(state.range(0)));
    state.counters["compressed_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["rows_MB"] = static_cast<double>(rows.size()) / 1e6;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
// 0, 1: ISA-L's levels; 10: zlib stored; 11: zlib's level 1.
BENCHMARK(BM_DeflateTwoColourRows)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(1)
    ->Arg(10)
    ->Arg(11)
    ->Unit(benchmark::kMillisecond);

void BM_WriteOwnSizePng(benchmark::State& state) {
    const std::vector<uint8_t>& rows = pictureRows();
    const std::size_t stride = 1 + mapWidth / 8;
    std::vector<uint8_t> dots(static_cast<std::size_t>(mapWidth) * mapHeight);
    for (int y = 0; y < mapHeight; ++y)
        for (int x = 0; x < mapWidth; ++x)
            dots[static_cast<std::size_t>(y) * mapWidth + x] =
                rows[y * stride + 1 + x / 8] >> (7 - x % 8) & 1 ? 15 : 0;
    std::vector<uint32_t> palette(256, 0);
    palette[15] = 0xFFFFFF;
    const DisplayPicture picture{mapWidth, mapHeight, dots.data(), palette.data()};
    const std::string path = "/tmp/mirl-bench-speed-" + std::to_string(::getpid()) + "-out.png";
    for (auto _ : state) {
        std::string why;
        if (!writePalettePng(path, picture, &why)) state.SkipWithError(why.c_str());
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteOwnSizePng)->Unit(benchmark::kMillisecond);

} // namespace
