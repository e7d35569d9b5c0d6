#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: a normal build, the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz
# target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
fuzz_seconds=${MIRL_FUZZ_SECONDS:-20}

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRL_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRL_SANITIZE=ON -DMIRL_BENCH=OFF \
  -DMIRL_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600

if [ -f fuzz/CMakeLists.txt ]; then
  echo "== fuzz targets, ${fuzz_seconds} s each"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DMIRL_FUZZ=ON -DMIRL_TESTS=OFF -DMIRL_BENCH=OFF -DMIRL_WERROR=ON >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_targets
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    corpus="fuzz/corpus/$(basename "$target")"
    mkdir -p "build-fuzz/corpus/$(basename "$target")"
    echo "-- $(basename "$target")"
    "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -malloc_limit_mb=256 \
      "build-fuzz/corpus/$(basename "$target")" $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 3
  done
fi
echo "== all tests passed"
