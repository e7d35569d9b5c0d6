// The text viewer on a 200 MB file: opening it (which works out the last
// page from the end), one PgDn and Ctrl+PgDn to the last page, then Esc; and
// a search that has to read the whole file. The viewer holds no copy and no
// line index, so the memory it takes must not grow with the file: the
// counters give the peak resident size grown during the runs and the peak
// of the heap bytes allocated by the program's own code while one call ran.
//
// The file is made once in /tmp and removed when the benchmark ends.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "browse/text_viewer.h"
#include "support/headless.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

// ---- Counting the heap -------------------------------------------------------

namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void noteAllocation(std::size_t size) {
    const long long now = liveBytes += static_cast<long long>(size);
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

// Every allocation of the program's C++ code goes through these; each block
// carries its size in front so that the release can count it off.
void* operator new(std::size_t size) {
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block) throw std::bad_alloc();
    *block = size;
    noteAllocation(size);
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
// The block came from malloc in operator new above; gcc sees only the new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* pointer) noexcept {
    if (!pointer) return;
    auto* block =
        reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    liveBytes -= static_cast<long long>(*block);
    std::free(block);
}
#pragma GCC diagnostic pop
void operator delete[](void* pointer) noexcept {
    operator delete(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}

namespace {

constexpr long long fileBytes = 200LL * 1024 * 1024;

long maxResident_kB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The 200 MB text file: numbered DOS lines of about 70 characters, the
// word "needle" only on the very last line.
struct BigFile {
    std::string path;
    BigFile() {
        path = "/tmp/mirl-bench-viewer-" + std::to_string(getpid()) + ".txt";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return;
        // Line by line through the stream's own buffer: no large block raises
        // the resident peak before the measurement starts.
        long long written = 0;
        long long line = 0;
        char text[96];
        while (written < fileBytes) {
            const int n = std::snprintf(
                text, sizeof text,
                "%09lld The quick brown fox jumps over the lazy dog, line by line.\r\n", ++line);
            std::fwrite(text, 1, static_cast<std::size_t>(n), out);
            written += n;
        }
        std::fputs("the last line holds the needle\r\n", out);
        std::fclose(out);
    }
    ~BigFile() { std::remove(path.c_str()); }
};

const BigFile& bigFile() {
    static const BigFile file;
    return file;
}

void startConsole() {
    headless::start();
    initVideo("");
}

void pushKeys(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) headless::pushKeyCode(key);
}

void reportMemory(benchmark::State& state, long residentBefore, long long heapBefore) {
    state.counters["peak_rss_growth_kB"] = static_cast<double>(maxResident_kB() - residentBefore);
    state.counters["peak_heap_during_call_B"] = static_cast<double>(peakBytes.load() - heapBefore);
}

void BM_OpenPageDownAndLastPage(benchmark::State& state) {
    const std::string& path = bigFile().path;
    startConsole();
    const long residentBefore = maxResident_kB();
    const long long heapBefore = liveBytes.load();
    peakBytes = heapBefore;
    for (auto _ : state) {
        headless::clearRecords();
        pushKeys({keyPgDn, keyCtrlPgDn, keyEsc});
        benchmark::DoNotOptimize(
            viewFile(path.c_str(), 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue));
    }
    reportMemory(state, residentBefore, heapBefore);
    // The screen Esc was pressed on: the last page, ending with the last line.
    if (headless::screenRowAtKey(2, 23).find("needle") == std::string::npos)
        state.SkipWithError("the last page does not end with the file's last line");
}
BENCHMARK(BM_OpenPageDownAndLastPage)->Unit(benchmark::kMillisecond);

// Ctrl+S, "needle", Enter, the case answer (`exact`: Y; else the N it has),
// Enter, Esc.
void searchTheWholeFile(benchmark::State& state, bool exact) {
    const std::string& path = bigFile().path;
    startConsole();
    const long residentBefore = maxResident_kB();
    const long long heapBefore = liveBytes.load();
    peakBytes = heapBefore;
    for (auto _ : state) {
        pushKeys({keyCtrlS});
        headless::typeText("needle");
        pushKeys({keyEnter});
        if (exact) headless::typeText("Y");
        pushKeys({keyEnter, keyEsc});
        benchmark::DoNotOptimize(
            viewFile(path.c_str(), 1, 1, 80, 24, "HH", "Mirl Depthmaker", paperBlue));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileBytes);
    reportMemory(state, residentBefore, heapBefore);
    if (headless::screenRowAtKey(exact ? 10 : 9, 2).find("needle") == std::string::npos)
        state.SkipWithError("the hit is not on the top line");
}

void BM_SearchTheWholeFile(benchmark::State& state) {
    searchTheWholeFile(state, false);
}
BENCHMARK(BM_SearchTheWholeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SearchTheWholeFileExactCase(benchmark::State& state) {
    searchTheWholeFile(state, true);
}
BENCHMARK(BM_SearchTheWholeFileExactCase)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
