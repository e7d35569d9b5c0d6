// The engine's speed: a 1024 x 768 plot with pattern width 128 on the
// in-memory 1024 x 768 display (time per pixel), the same plot at
// 4096 x 3072 on an in-memory display of that size (each with the classic
// and the symmetric synthesis), the two syntheses of the 1024 x 768 hill's
// rows alone (in memory), the 1024 x 768 plot with a texture (a
// 256-colour palette from the tile, true colour, the symmetric synthesis),
// the reductions of a 256 x 256 tile, the import of a 1024 x 768 PCX picture
// (decoded megabytes a second on the clock), over a temp.raw still in
// memory and over one written to the disk, and the reveal of a 1024 x 768
// stereogram's depth.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/classic_row.h"
#include "engine/colour_reduction.h"
#include "engine/colour_source.h"
#include "engine/elevation_file.h"
#include "engine/engine_state.h"
#include "engine/pcx_import.h"
#include "engine/plot_texture.h"
#include "engine/random_generator.h"
#include "engine/stereogram.h"
#include "engine/stereogram_reveal.h"
#include "engine/symmetric_stereogram.h"
#include "platform/graphics.h"
#include "platform/graphics/display_window.h"
#include "platform/graphics/graphics_driver.h"
#include "support/headless.h"
#include "support/sized_display.h"
#include "tui/screen.h"

namespace {

constexpr int pictureWidth = 1024;
constexpr int pictureLength = 768;
constexpr int highResolutionMode = 4; // SVGA256 1024 x 768

// A scratch directory with the headless console and the display drivers.
struct BenchSetting {
    std::filesystem::path directory;
    std::filesystem::path previous;
    BenchSetting() {
        headless::start();
        initVideo("");
        registerfarbgidriver(svga256DriverImage());
        char pattern[] = "/tmp/mirl-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        directory = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::current_path(directory);
    }
    ~BenchSetting() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }
};

void writeBytes(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(name, "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

// Waits until the file, if there is one, is written to the disk.
void settleOnDisk(const char* name) {
    const int fd = ::open(name, O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The time each of `pixels` pixels took an iteration, as a counter.
void countTimePerPixel(benchmark::State& state, double pixels) {
    state.counters["time_per_pixel"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void putWord(std::vector<uint8_t>& bytes, int value) {
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// A hill of 8-bit samples over a picture of width x length.
int elevationAt(int x, int y, int width = pictureWidth, int length = pictureLength) {
    const int dx = (x - width / 2) * pictureWidth / width;
    const int dy = (y - length / 2) * pictureLength / length;
    const int d = (dx * dx + dy * dy) / 1024;
    return d < 255 ? 255 - d : 0;
}

// The hill as the elevation file hill.raw.
void writeHill(int width, int length) {
    std::vector<uint8_t> bytes;
    putWord(bytes, width);
    putWord(bytes, length);
    putWord(bytes, 1);
    putWord(bytes, 255);
    for (int y = 0; y < length; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(static_cast<uint8_t>(elevationAt(x, y, width, length)));
    writeBytes("hill.raw", bytes);
}

// Plots a width x length hill with pattern width 128 on an open display of
// the same size, once per iteration; the counters give the time per pixel.
void plotHill(benchmark::State& state, int width, int length,
              PlotAlgorithm algorithm = PlotAlgorithm::classic, const TextureTile* tile = nullptr) {
    writeHill(width, length);

    plotSettings.maxColors = 256;
    isPrinter = 0;
    for (auto _ : state) {
        FILE* file = dos::fopen("hill.raw", "rb");
        readElevationHeader(file, &elevationHeader);
        seedGenerator(1);
        // The tile is made ready in the plot, before its first row.
        PlotRecipe recipe;
        recipe.algorithm = algorithm;
        recipe.patternWidth = 128;
        recipe.maxElevation = 40;
        recipe.maxValue = elevationHeader.maxValue;
        recipe.maxColors = plotSettings.maxColors;
        recipe.texture = tile;
        FileRows rows(file, elevationHeader);
        const int16_t finished = plotStereogramRows(rows, recipe);
        dos::fclose(file);
        // A plot that ended early (a key it took for Esc) measures nothing.
        if (finished != 1) {
            state.SkipWithError("the plot did not run to its end");
            break;
        }
    }
    const double pixels = double{1.0} * width * length;
    countTimePerPixel(state, pixels);
    state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) * pixels));
}

void plotOn1024x768(benchmark::State& state, PlotAlgorithm algorithm) {
    BenchSetting setting;
    int driver = svga256DriverNumber, mode = highResolutionMode;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) std::abort();
    plotHill(state, pictureWidth, pictureLength, algorithm);
    closegraph();
}
void BM_PlotStereogram(benchmark::State& state) {
    plotOn1024x768(state, PlotAlgorithm::classic);
}
BENCHMARK(BM_PlotStereogram)->Unit(benchmark::kMillisecond);
// The symmetric synthesis of the same hill, to set beside the classic one.
void BM_PlotSymmetric(benchmark::State& state) {
    plotOn1024x768(state, PlotAlgorithm::symmetric);
}
BENCHMARK(BM_PlotSymmetric)->Unit(benchmark::kMillisecond);

void plotOn4096x3072(benchmark::State& state, PlotAlgorithm algorithm) {
    BenchSetting setting;
    // A frame device as the linked displays are, registered under the name
    // SVGA256 so that it takes that driver's number for this benchmark.
    static SizedDisplay display("SVGA256", 4096, 3072, 256, true);
    registerfarbgidriver(&display);
    int driver = svga256DriverNumber, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) std::abort();
    plotHill(state, 4096, 3072, algorithm);
    closegraph();
    registerfarbgidriver(svga256DriverImage());
}
void BM_PlotStereogram4096x3072(benchmark::State& state) {
    plotOn4096x3072(state, PlotAlgorithm::classic);
}
BENCHMARK(BM_PlotStereogram4096x3072)->Unit(benchmark::kMillisecond);
void BM_PlotSymmetric4096x3072(benchmark::State& state) {
    plotOn4096x3072(state, PlotAlgorithm::symmetric);
}
BENCHMARK(BM_PlotSymmetric4096x3072)->Unit(benchmark::kMillisecond);

// The syntheses alone, without the file or the device: the 1024 x 768
// hill's rows made in memory, to see what the symmetric synthesis's
// linking and colouring cost beside the classic synthesis's one pass.
enum class RowWork { classic, symmetricLinks, symmetric };
void synthesiseHillRows(benchmark::State& state, RowWork work) {
    std::vector<int16_t> hill(std::size_t{pictureWidth} * pictureLength);
    for (int y = 0; y < pictureLength; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            hill[std::size_t{pictureWidth} * y + x] = static_cast<int16_t>(elevationAt(x, y));
    elevationHeader.maxValue = 255;
    static RowLinks links;
    static int16_t row[rowBufferCells];
    for (auto _ : state) {
        seedGenerator(1);
        for (int y = 0; y < pictureLength; ++y) {
            const int16_t* depths = &hill[std::size_t{pictureWidth} * y];
            const auto at = static_cast<int16_t>(y);
            if (work == RowWork::symmetricLinks) {
                linkSymmetricRow(depths, pictureWidth, at, 128, 40, 255, links);
                benchmark::DoNotOptimize(links.leftOf[y]);
                continue;
            }
            if (work == RowWork::symmetric) {
                std::copy_n(depths, pictureWidth, row);
                RandomDots colours(256, 1);
                synthesiseSymmetricRow(row, pictureWidth, at, 128, 40, 255, colours);
            } else {
                std::copy_n(depths, pictureWidth, row);
                centreDepthRow(row, pictureWidth, 64);
                for (int j = 0; j < 128; ++j)
                    row[j] = static_cast<int16_t>(256 * int32_t{nextRandom()} / 32768);
                synthesiseRow(row, pictureWidth, 128, 40);
            }
            benchmark::DoNotOptimize(row[y]);
        }
    }
    const double pixels = double{1.0} * pictureWidth * pictureLength;
    countTimePerPixel(state, pixels);
}
void BM_SynthesiseClassicRows(benchmark::State& state) {
    synthesiseHillRows(state, RowWork::classic);
}
BENCHMARK(BM_SynthesiseClassicRows)->Unit(benchmark::kMillisecond);
void BM_LinkSymmetricRows(benchmark::State& state) {
    synthesiseHillRows(state, RowWork::symmetricLinks);
}
BENCHMARK(BM_LinkSymmetricRows)->Unit(benchmark::kMillisecond);
void BM_SynthesiseSymmetricRows(benchmark::State& state) {
    synthesiseHillRows(state, RowWork::symmetric);
}
BENCHMARK(BM_SynthesiseSymmetricRows)->Unit(benchmark::kMillisecond);

// A 256 x 256 tile of smooth colours with noise: about 40,000 colours.
TextureTile benchTile() {
    TextureTile tile;
    tile.width = tile.height = 256;
    uint32_t state = 5;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            state = state * 1103515245u + 12345u;
            const uint32_t noise = state >> 16 & 0x1F1F1F;
            tile.pixels.push_back((static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 |
                                   static_cast<uint32_t>((x + y) / 2)) ^
                                  noise);
        }
    return tile;
}

void plotTexturedHill(benchmark::State& state, PlotAlgorithm algorithm, bool trueColour) {
    BenchSetting setting;
    const TextureTile tile = benchTile();
    int driver = svga256DriverNumber, mode = highResolutionMode;
    if (trueColour) {
        providePictureDriverFile(pictureWidth, pictureLength, true);
        driver = installuserdriver("PICTURE", nullptr);
        mode = 0;
    }
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) std::abort();
    plotHill(state, pictureWidth, pictureLength, algorithm, &tile);
    closegraph();
}

void BM_PlotTexturedPalette(benchmark::State& state) {
    plotTexturedHill(state, PlotAlgorithm::classic, false);
}
BENCHMARK(BM_PlotTexturedPalette)->Unit(benchmark::kMillisecond);

void BM_PlotTexturedTrueColour(benchmark::State& state) {
    plotTexturedHill(state, PlotAlgorithm::classic, true);
}
BENCHMARK(BM_PlotTexturedTrueColour)->Unit(benchmark::kMillisecond);

void BM_PlotTexturedSymmetric(benchmark::State& state) {
    plotTexturedHill(state, PlotAlgorithm::symmetric, true);
}
BENCHMARK(BM_PlotTexturedSymmetric)->Unit(benchmark::kMillisecond);

// The tile's reductions: median cut to a display's 254 colours and to the
// true-colour table of 32767, and the ordered dither to the 16 EGA colours.
void BM_ReduceTileMedianCut254(benchmark::State& state) {
    const TextureTile tile = benchTile();
    for (auto _ : state) benchmark::DoNotOptimize(medianCut(tile.pixels, 254));
}
BENCHMARK(BM_ReduceTileMedianCut254)->Unit(benchmark::kMillisecond);

void BM_ReduceTileTrueColourTable(benchmark::State& state) {
    const TextureTile tile = benchTile();
    for (auto _ : state) benchmark::DoNotOptimize(medianCut(tile.pixels, 32767));
}
BENCHMARK(BM_ReduceTileTrueColourTable)->Unit(benchmark::kMillisecond);

void BM_DitherTileToSixteen(benchmark::State& state) {
    const TextureTile tile = benchTile();
    std::vector<DeviceColour> ega;
    for (int k = 0; k < 16; ++k)
        ega.push_back({static_cast<int16_t>(k), egaPalette()[static_cast<std::size_t>(k)]});
    for (auto _ : state) benchmark::DoNotOptimize(orderedDither(tile.pixels, tile.width, ega));
}
BENCHMARK(BM_DitherTileToSixteen)->Unit(benchmark::kMillisecond);

// Imports the hill as a PCX picture into temp.raw, once per iteration, over
// the temp.raw of the iteration before. With `oldFileOnDisk` that file is
// first written out (untimed), as it is when the user imports again after
// a while; else it is still in memory, as after an import just before.
void importHill(benchmark::State& state, bool oldFileOnDisk) {
    BenchSetting setting;
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10;
    bytes[1] = 5;
    bytes[2] = 1;
    bytes[3] = 8;
    bytes[8] = (pictureWidth - 1) & 0xFF;
    bytes[9] = (pictureWidth - 1) >> 8;
    bytes[10] = (pictureLength - 1) & 0xFF;
    bytes[11] = (pictureLength - 1) >> 8;
    bytes[65] = 1;
    bytes[66] = pictureWidth & 0xFF;
    bytes[67] = pictureWidth >> 8;
    // Lines of short runs and literal bytes, as a photograph-like picture has.
    for (int y = 0; y < pictureLength; ++y) {
        for (int x = 0; x < pictureWidth;) {
            const int value = elevationAt(x, y);
            int run = 1;
            while (x + run < pictureWidth && run < 63 && elevationAt(x + run, y) == value) ++run;
            if (run > 1 || value >= 0xC0) {
                bytes.push_back(static_cast<uint8_t>(0xC0 | run));
            }
            bytes.push_back(static_cast<uint8_t>(value));
            x += run;
        }
    }
    bytes.push_back(12);
    for (int k = 0; k < 768; ++k) bytes.push_back(static_cast<uint8_t>(k / 3));
    writeBytes("HILL.PCX", bytes);

    for (auto _ : state) {
        if (oldFileOnDisk) {
            state.PauseTiming();
            settleOnDisk("temp.raw");
            state.ResumeTiming();
        }
        if (importPcx("HILL.PCX", "temp.raw", 1) != 1) std::abort();
    }
    state.SetBytesProcessed(static_cast<int64_t>(static_cast<double>(state.iterations()) *
                                                 pictureWidth * pictureLength));
    state.counters["picture_bytes"] = static_cast<double>(bytes.size());
}
// The figures are of the time on the clock, which is what the user waits.
void BM_ImportPcx(benchmark::State& state) {
    importHill(state, false);
}
BENCHMARK(BM_ImportPcx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportPcxOverFileOnDisk(benchmark::State& state) {
    importHill(state, true);
}
BENCHMARK(BM_ImportPcxOverFileOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The symmetric hill of width x length plotted in 16 colours (pattern 128,
// elevation 40) on a picture display of its size, as the colours shown.
ColourPicture symmetricHillPicture(int width, int length) {
    writeHill(width, length);
    providePictureDriverFile(width, length);
    int driver = installuserdriver("PICTURE", nullptr), mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) std::abort();
    plotSettings.maxColors = 16;
    FILE* file = dos::fopen("hill.raw", "rb");
    readElevationHeader(file, &elevationHeader);
    seedGenerator(1);
    PlotRecipe recipe;
    recipe.algorithm = PlotAlgorithm::symmetric;
    recipe.patternWidth = 128;
    recipe.maxElevation = 40;
    recipe.maxValue = elevationHeader.maxValue;
    recipe.maxColors = plotSettings.maxColors;
    FileRows rows(file, elevationHeader);
    if (plotStereogramRows(rows, recipe) != 1) std::abort();
    dos::fclose(file);
    const DisplayPicture shown = lastDisplayPicture();
    ColourPicture picture{shown.width, shown.height, {}};
    for (int k = 0; k < shown.width * shown.height; ++k)
        picture.colours.push_back(shown.palette[shown.dots[k]]);
    closegraph();
    return picture;
}

// Reveals the depth of the symmetric hill's picture (its pattern width
// found from the picture, as mirl reveal does), after checking once that
// the reveal finds the repeat and most of the pixels; the counters give the
// time per pixel and the share matched.
void revealHill(benchmark::State& state, int width, int length) {
    BenchSetting setting;
    const ColourPicture picture = symmetricHillPicture(width, length);
    if (findPatternWidth(picture) != 128) {
        state.SkipWithError("the repeat of the picture was not found");
        return;
    }
    const double pixels = double{1.0} * picture.width * picture.height;
    const double matched = static_cast<double>(revealDepth(picture, 0).matched) / pixels;
    if (matched < 0.8) {
        state.SkipWithError("the picture did not reveal");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(revealDepth(picture, 0));
    countTimePerPixel(state, pixels);
    state.counters["matched"] = matched;
}
void BM_RevealDepth(benchmark::State& state) {
    revealHill(state, pictureWidth, pictureLength);
}
BENCHMARK(BM_RevealDepth)->Unit(benchmark::kMillisecond);
void BM_RevealDepth4096x3106(benchmark::State& state) {
    revealHill(state, 4096, 3106);
}
BENCHMARK(BM_RevealDepth4096x3106)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
