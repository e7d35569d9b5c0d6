// Finding a DOS name in a directory of 100,000 files (made once in /tmp,
// removed at the end), as a plot finds its map: "MAP.PNG" typed, map.png on
// disk. The lookup as the services do it (the exact spelling, then the
// spellings in the case of its letters, judged by the directory's size)
// against the directory read every lookup took before; and a name of
// twelve letters, 4,096 spellings, at the edge of what is tried before the
// read. The whole `mirl plot` beside those files is plot_beside_many_files.sh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos/dos_files.h"
#include "platform/dos/dos_internal.h"

namespace {

constexpr int fillerFiles = 100000;

// The directory, made at the first call; holds map.png and mountains.pcx.
const std::string& crowdedDirectory() {
    static const std::string path = [] {
        char pattern[] = "/tmp/mirl-bench-names-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        const std::string directory = pattern;
        for (int k = 0; k < fillerFiles; ++k) {
            const std::string name = directory + "/f" + std::to_string(k) + ".txt";
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) std::abort();
            ::close(fd);
        }
        for (const char* name : {"/map.png", "/mountains.pcx"}) {
            const int fd = ::open((directory + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) std::abort();
            ::close(fd);
        }
        std::atexit([] { std::filesystem::remove_all(crowdedDirectory()); });
        return directory;
    }();
    return path;
}

void lookup(benchmark::State& state, const char* dosName, const char* found) {
    const std::string name = crowdedDirectory() + "/" + dosName;
    for (auto _ : state) {
        const std::string path = dos::hostPath(name.c_str());
        benchmark::DoNotOptimize(path);
        if (path != crowdedDirectory() + "/" + found) state.SkipWithError("found another file");
    }
}

void readDirectory(benchmark::State& state, const char* dosName, const char* found) {
    for (auto _ : state) {
        const std::string entry = dos::detail::firstEntryMatching(crowdedDirectory(), dosName);
        benchmark::DoNotOptimize(entry);
        if (entry != found) state.SkipWithError("found another file");
    }
}

} // namespace

BENCHMARK_CAPTURE(lookup, MapPng, "MAP.PNG", "map.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDirectory, MapPng, "MAP.PNG", "map.png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lookup, TwelveLetters, "MOUNTAINS.PCX", "mountains.pcx")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readDirectory, TwelveLetters, "MOUNTAINS.PCX", "mountains.pcx")
    ->Unit(benchmark::kMillisecond);
