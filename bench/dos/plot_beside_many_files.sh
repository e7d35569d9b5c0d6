#!/usr/bin/env bash
# The whole `mirl plot` of a small map (96 x 64) that lies among 100,000
# other files, against the same plot in a directory of its own: the median
# elapsed time of RUNS runs of each (bash's own clock around the bare
# command). The map is named in lower case on disk and found from the upper
# case the file field holds, as every plot is.
#
# Usage: bench/dos/plot_beside_many_files.sh [MIRL [RUNS]]
set -euo pipefail
mirl=$(realpath "${1:-build/mirl}")
runs=${2:-21}
work=$(mktemp -d /tmp/mirl-bench-many-XXXXXX)
trap 'rm -rf "$work"' EXIT

mkdir "$work/alone" "$work/crowded"
pgmramp -ellipse 96 64 | pamtopng >"$work/alone/map.png"
cp "$work/alone/map.png" "$work/crowded/map.png"
(cd "$work/crowded" && seq -f 'f%06g.txt' 1 100000 | xargs touch)

median_ms() { # DIRECTORY: the median of $runs plots there, in milliseconds
    local start end k times=()
    cd "$1"
    for ((k = 0; k < runs; k++)); do
        start=$EPOCHREALTIME
        "$mirl" plot map.png --seed 7 -o plot.png
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f", (b - a) * 1000}')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

echo "mirl plot, median of $runs runs:"
echo "  map alone:                   $(median_ms "$work/alone") ms"
echo "  map beside 100,000 files:    $(median_ms "$work/crowded") ms"
