#!/usr/bin/env bash
# The memory `mirl animate` takes does not grow with the number of frames:
# the peak resident memory (/usr/bin/time -v) of 1024 x 768 animations of
# 10 and of 200 frames (a disc that moves on a flat ground; the maps made
# by netpbm), into each format, and the elapsed time a frame.
#
# Usage: bench/animate/memory_flat.sh [MIRL]
set -euo pipefail
mirl=$(realpath "${1:-build/mirl}")
work=$(mktemp -d /tmp/mirl-bench-animate-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 200 maps: a disc of radius 200 four dots further right each frame.
pgmmake 0 1024 768 >ground.pgm
pgmramp -ellipse 400 400 | pamthreshold -simple -threshold=0.05 | pamtopnm | pnminvert |
    pamdepth 255 | pnmtopnm >disc.pgm 2>/dev/null || pgmmake 0.7 400 400 >disc.pgm
for k in $(seq 0 199); do
    pnmpaste -replace disc.pgm $((100 + 2 * k)) 184 ground.pgm | pnmtopng >"$(printf 'd%03d.png' "$k")"
done

printf '%-6s %8s %12s %12s %10s\n' format frames "peak KB" "ms a frame" "KB a frame"
for format in ${FORMATS:-png gif webp mkv mp4}; do
    for frames in 10 100 200; do
        start=$(date +%s%N)
        /usr/bin/time -f %M -o rss "$mirl" animate 'd%03d.png' --frames "$frames" -o "out.$format"
        end=$(date +%s%N)
        printf '%-6s %8d %12d %12.1f %10.1f\n' "$format" "$frames" "$(cat rss)" \
            "$(echo "($end - $start) / 1000000 / $frames" | bc -l)" \
            "$(echo "$(stat -c %s "out.$format") / 1024 / $frames" | bc -l)"
        rm "out.$format"
    done
done
