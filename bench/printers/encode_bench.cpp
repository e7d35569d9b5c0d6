// One letter page at each printer's highest resolution, holding a
// 1024 x 768 stereogram-like picture (random dots of the printer's colours,
// centred). printLetterPage times the whole job as a plot makes it: the
// printer opened with its print flag on a file port, the picture drawn row
// by row as the plot draws it, the page encoded and written to the file at
// closegraph. encodeLetterPage times the encoder alone on a drawn page: the
// time per page, the bytes the printer would get, the page's memory and the
// most memory the encoding takes beyond the page.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <vector>

#include "engine/stereogram.h"
#include "platform/graphics.h"
#include "platform/printers/printer_driver.h"
#include "support/printer_drivers.h"

// ---- Heap accounting: every allocation of the process counted ------------

namespace {
std::atomic<std::size_t> heapNow{0};
std::atomic<std::size_t> heapPeak{0};

void* counted(std::size_t size) {
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (!block) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = heapNow += size;
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}
void uncounted(void* pointer) {
    if (!pointer) return;
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    heapNow -= *static_cast<std::size_t*>(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer) noexcept {
    uncounted(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    uncounted(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    uncounted(pointer);
}

namespace {

constexpr int pictureWidth = 1024;
constexpr int pictureHeight = 768;
constexpr double bytesPerMegabyte = 1024.0 * 1024.0;

void encodeLetterPage(benchmark::State& state, const char* name, int mode) {
    setenv("PAPERSIZE", "letter", 1);
    providePrinterDriverFiles();
    int driverNumber = installuserdriver(name, nullptr), modeWord = mode;
    initgraph(&driverNumber, &modeWord, ""); // no print flag: the page stays in memory
    if (graphresult() != grOk) {
        state.SkipWithError("printer did not open");
        return;
    }
    const int left = (getmaxx() + 1 - pictureWidth) / 2;
    const int top = (getmaxy() + 1 - pictureHeight) / 2;
    const int colours = getmaxcolor() + 1;
    std::mt19937 random(1);
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            putpixel(left + x, top + y, static_cast<int>(random() % colours));

    const printers::PrinterDriver& driver = *printers::printerDriverNamed(name);
    std::uint64_t bytes = 0;
    std::size_t encodingPeak = 0;
    for (auto _ : state) {
        bytes = 0;
        const std::size_t before = heapNow.load();
        heapPeak = before;
        printers::PrintOutput out([&bytes](const uint8_t*, std::size_t count) {
            bytes += count;
            return true;
        });
        driver.encode(out);
        encodingPeak = heapPeak.load() - before;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_sent"] = static_cast<double>(bytes);
    state.counters["page_MB"] = driver.drawnPage().tileBytes() / bytesPerMegabyte;
    state.counters["encoding_peak_MB"] = encodingPeak / bytesPerMegabyte;
    state.counters["page_dots"] = static_cast<double>(getmaxx() + 1) * (getmaxy() + 1);
    closegraph();
}

// The picture's rows of random colours of a device with `colours` colours.
std::vector<int16_t> randomPicture(int colours) {
    std::mt19937 random(1);
    std::vector<int16_t> dots(static_cast<std::size_t>(pictureWidth) * pictureHeight);
    for (int16_t& dot : dots) dot = static_cast<int16_t>(random() % colours);
    return dots;
}

void printLetterPage(benchmark::State& state, const char* name, int mode) {
    setenv("PAPERSIZE", "letter", 1);
    char pattern[] = "/tmp/mirl-bench-print-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const std::filesystem::path directory = pattern;
    const std::string portFile = (directory / "page.prn").string();
    setenv("MIRL_LPT1", portFile.c_str(), 1);
    providePrinterDriverFiles();
    const int driverNumber = installuserdriver(name, nullptr);
    const printers::PrinterDriver& driver = *printers::printerDriverNamed(name);

    std::vector<int16_t> picture;
    for (auto _ : state) {
        int number = driverNumber, modeWord = mode | printerModeFlag;
        initgraph(&number, &modeWord, "");
        if (graphresult() != grOk) {
            state.SkipWithError("printer did not open");
            break;
        }
        if (picture.empty()) {
            state.PauseTiming();
            picture = randomPicture(getmaxcolor() + 1);
            state.ResumeTiming();
        }
        const int left = (getmaxx() + 1 - pictureWidth) / 2;
        const int top = (getmaxy() + 1 - pictureHeight) / 2;
        for (int y = 0; y < pictureHeight; ++y)
            drawRow(picture.data() + static_cast<std::size_t>(y) * pictureWidth, pictureWidth,
                    static_cast<int16_t>(left), static_cast<int16_t>(top + y));
        closegraph();
        if (driver.lastOutcome() != printers::JobOutcome::printed) {
            state.SkipWithError("the page was not printed");
            break;
        }
    }
    state.counters["bytes_sent"] = static_cast<double>(driver.lastBytesSent());
    unsetenv("MIRL_LPT1");
    std::filesystem::remove_all(directory);
}

} // namespace

BENCHMARK_CAPTURE(printLetterPage, EP9PIN_240x216, "EP9PIN", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printLetterPage, EP24PIN_360x360, "EP24PIN", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printLetterPage, HPLJ2_300x300, "HPLJ2", 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printLetterPage, HPPJ_180x180, "HPPJ", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printLetterPage, PSBGI_720x720, "PSBGI", 0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(encodeLetterPage, EP9PIN_240x216, "EP9PIN", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeLetterPage, EP24PIN_360x360, "EP24PIN", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeLetterPage, HPLJ2_300x300, "HPLJ2", 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeLetterPage, HPPJ_180x180, "HPPJ", 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeLetterPage, PSBGI_720x720, "PSBGI", 0)->Unit(benchmark::kMillisecond);
