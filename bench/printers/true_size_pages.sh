#!/usr/bin/env bash
# Posters in bounded memory: `mirl plot --size` of the largest picture that
# fits letter, A4 and A3 paper, portrait and landscape, at each printer's
# highest resolution (PostScript at 720, 1200 and 2400 dpi), two colours.
# The width is the one the refusal of a 2 m picture names. For each page:
# the width asked for, the picture's dots, the elapsed time, the peak
# resident memory (/usr/bin/time -v) and the page's bytes. The map is a
# 1024 x 768 8-bit hill made by netpbm; the page goes to a file.
#
# Usage: bench/printers/true_size_pages.sh [MIRL]
set -euo pipefail
mirl=$(realpath "${1:-build/mirl}")
work=$(mktemp -d /tmp/mirl-bench-size-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
pgmramp -ellipse 1024 768 | pamtopng >map.png

printers=(
    "Epson 9 pin|240x216 dpi|"
    "Epson 24 pin|360x360 dpi|"
    "HP LaserJet/DeskJet|300x300 dpi|"
    "HP PaintJet|180x180 dpi|"
    "Generic Postscript||720"
    "Generic Postscript||1200"
    "Generic Postscript||2400"
)
printf '%-20s %-12s %-6s %-9s %8s %14s %8s %8s %10s\n' printer resolution paper turn width \
    dots seconds "peak MB" "page MB"
for entry in "${printers[@]}"; do
    IFS='|' read -r device resolution dpi <<<"$entry"
    options=(--device "$device")
    [[ -n $resolution ]] && options+=(--resolution "$resolution")
    [[ -n $dpi ]] && options+=(--dpi "$dpi")
    for paper in letter a4 a3; do
        for turn in portrait landscape; do
            turned=()
            [[ $turn == landscape ]] && turned=(--landscape)
            refusal=$(PAPERSIZE=$paper TMPDIR=. "$mirl" plot map.png "${options[@]}" \
                "${turned[@]}" --size 2000mm -o page 2>&1 || true)
            width=$(sed -n 's/.*fits at most \([0-9]*\) mm.*/\1/p' <<<"$refusal")
            PAPERSIZE=$paper TMPDIR=. /usr/bin/time -v -o time.txt "$mirl" plot map.png \
                "${options[@]}" "${turned[@]}" --size "${width}mm" -o page
            seconds=$(awk -F': ' '/Elapsed/ {n = split($2, t, ":"); s = 0;
                for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s}' time.txt)
            peak=$(awk -F': ' '/Maximum resident/ {printf "%.1f", $2 / 1024}' time.txt)
            across=${resolution%%x*}
            down=${resolution#*x}
            down=${down%% *}
            [[ -n $dpi ]] && across=$dpi && down=$dpi
            [[ $turn == landscape ]] && { t=$across; across=$down; down=$t; }
            dots=$(awk -v w="$width" -v a="$across" -v d="$down" \
                'BEGIN {x = int(w / 25.4 * a + 0.5); y = int(w * 768 / 1024 / 25.4 * d + 0.5);
                        printf "%dx%d", x, y}')
            printf '%-20s %-12s %-6s %-9s %6smm %14s %8s %8s %10.1f\n' "$device" \
                "${resolution:-$dpi dpi}" "$paper" "$turn" "$width" "$dots" "$seconds" "$peak" \
                "$(awk -v b="$(stat -c %s page)" 'BEGIN {print b / 1048576}')"
        done
    done
done
