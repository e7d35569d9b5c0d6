// Screen updates through the terminal back end into a pseudo-terminal: the
// time and the bytes a terminal receives for a whole-screen redraw, and for
// a change of one cell. A reader thread empties the pty as a terminal would.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/console/backend.h"
#include "platform/terminal/pty_fixture.h" // tests/platform/terminal
#include "platform/terminal/terminal_backend.h"

namespace {

constexpr int settle_ms = 100; // quiet time that tells the reader has caught up

struct PtySink {
    Pty pty;
    std::atomic<long long> bytes{0};
    std::atomic<bool> stop{false};
    std::thread reader;

    bool open() {
        if (!pty.open(80, 25)) return false;
        reader = std::thread([this] {
            char buffer[65536];
            while (!stop.load()) {
                pollfd ready{pty.master, POLLIN, 0};
                if (::poll(&ready, 1, 10) <= 0) continue;
                const ssize_t n = ::read(pty.master, buffer, sizeof buffer);
                if (n > 0) bytes += n;
            }
        });
        return true;
    }
    // Waits until nothing more arrives, then gives the count so far.
    long long settledBytes() {
        long long last = -1;
        while (last != bytes.load()) {
            last = bytes.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
        }
        return last;
    }
    ~PtySink() {
        stop = true;
        if (reader.joinable()) reader.join();
    }
};

// One of two screens that differ in every cell: text of all glyphs in the
// setup screen's attributes.
void fillScreen(int variant) {
    for (int cell = 0; cell < screenColumns * screenRows; ++cell) {
        textScreenMemory[cell * 2] = static_cast<uint8_t>((cell * 7 + variant * 101) % 256);
        textScreenMemory[cell * 2 + 1] = static_cast<uint8_t>(variant ? 0x1F : 0x17);
    }
}

template <bool wholeScreen> void redraw(benchmark::State& state, const char* terminalType) {
    PtySink sink;
    if (!sink.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TerminalBackend terminal;
    TerminalOptions options;
    options.terminalType = terminalType;
    options.audio = false;
    if (!terminal.open(sink.pty.slave, sink.pty.slave, options)) {
        state.SkipWithError("terminal type unknown");
        return;
    }
    setConsoleBackend(&terminal);
    fillScreen(0);
    presentScreen();
    const long long before = sink.settledBytes();

    int variant = 0;
    for (auto _ : state) {
        variant ^= 1;
        if (wholeScreen) {
            fillScreen(variant);
        } else {
            textScreenMemory[(12 * screenColumns + 40) * 2] = static_cast<uint8_t>('A' + variant);
        }
        presentScreen();
    }
    const long long written = sink.settledBytes() - before;
    state.counters["bytes_per_update"] =
        benchmark::Counter(static_cast<double>(written) / static_cast<double>(state.iterations()));
    state.counters["bytes_per_second"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
    setConsoleBackend(nullptr);
    terminal.shutdown();
}

void BM_WholeScreenRedraw_256Colours(benchmark::State& state) {
    redraw<true>(state, "tmux-256color");
}
void BM_WholeScreenRedraw_8Colours(benchmark::State& state) {
    redraw<true>(state, "screen");
}
void BM_OneCellChange_256Colours(benchmark::State& state) {
    redraw<false>(state, "tmux-256color");
}
void BM_OneCellChange_8Colours(benchmark::State& state) {
    redraw<false>(state, "screen");
}

} // namespace

BENCHMARK(BM_WholeScreenRedraw_256Colours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeScreenRedraw_8Colours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCellChange_256Colours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCellChange_8Colours)->Unit(benchmark::kMicrosecond);
