#!/usr/bin/env bash
# The quality report: every quality map at every setting and seed, plotted
# by mirl (the symmetric synthesis unless ALGORITHM names another) and by
# netpbm's pamstereogram (-planes=P-M,P -blackandwhite) on the same map,
# both judged by `mirl check`. Prints per map and setting the mean share
# of wrong dots and the echo regions over the seeds, ours then
# pamstereogram's.
#   bench/quality/report.sh [BUILD_DIR]   (default: build)
# Environment: SIZE (720x270), SETTINGS ("60/20 90/18 128/42 150/30"),
# SEEDS ("1 2 3"), MAPS (all), ALGORITHM (symmetric), PLOT_OPTIONS (more
# options for mirl plot, e.g. "--oversample 4").
set -euo pipefail

build=${1:-build}
mirl=$build/mirl
maps_tool=$build/bench/quality/quality_maps
for tool in "$mirl" "$maps_tool"; do
  [ -x "$tool" ] || { echo "report.sh: $tool is not built (cmake --build $build)" >&2; exit 2; }
done
command -v pamstereogram >/dev/null || { echo "report.sh: netpbm is missing (scripts/setup.sh)" >&2; exit 2; }

size=${SIZE:-720x270}
width=${size%x*} height=${size#*x}
settings=${SETTINGS:-"60/20 90/18 128/42 150/30"}
seeds=${SEEDS:-"1 2 3"}
algorithm=${ALGORITHM:-symmetric}
maps=${MAPS:-$("$maps_tool")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "wrong-percent echo-regions" of one picture.
judge() {
  local out
  out=$("$mirl" check "$1" "$2" --pattern-width "$3" --max-elevation "$4" || true)
  awk '/^wrong:/ {w = $2} /^echo regions:/ {e = $3} END {print w, e}' <<<"$out"
}

printf '%-11s %-7s | %-22s | %-22s\n' map setting "mirl $algorithm" pamstereogram
printf '%-11s %-7s | %-22s | %-22s\n' "" "" "wrong %  echo regions" "wrong %  echo regions"
total_ours=0 total_pam=0 cells=0 worse=0
for map in $maps; do
  "$maps_tool" "$map" "$width" "$height" >"$work/map.pgm"
  pnmtopng "$work/map.pgm" >"$work/map.png"
  for setting in $settings; do
    p=${setting%/*} m=${setting#*/}
    ours_w=() ours_e=() pam_w=() pam_e=()
    for seed in $seeds; do
      # shellcheck disable=SC2086
      "$mirl" plot "$work/map.png" --pattern-width "$p" --max-elevation "$m" --seed "$seed" \
        --algorithm "$algorithm" ${PLOT_OPTIONS:-} -o "$work/ours.png"
      read -r w e < <(judge "$work/ours.png" "$work/map.png" "$p" "$m")
      ours_w+=("$w") ours_e+=("$e")
      pamstereogram -planes=$((p - m)),"$p" -blackandwhite -randomseed="$seed" "$work/map.pgm" 2>/dev/null |
        pnmtopng >"$work/pam.png"
      read -r w e < <(judge "$work/pam.png" "$work/map.png" "$p" "$m")
      pam_w+=("$w") pam_e+=("$e")
    done
    line=$(awk -v ow="${ours_w[*]}" -v oe="${ours_e[*]}" -v pw="${pam_w[*]}" -v pe="${pam_e[*]}" '
      function mean(s,  a, n, i, t) { n = split(s, a, " "); for (i = 1; i <= n; i++) t += a[i]; return t / n }
      function range(s,  a, n, i, lo, hi) { n = split(s, a, " "); lo = hi = a[1];
        for (i = 2; i <= n; i++) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
        return lo == hi ? lo : lo "-" hi }
      BEGIN { printf "%6.2f   %-13s | %6.2f   %-13s %.4f %.4f", mean(ow), range(oe), mean(pw), range(pe), mean(ow), mean(pw) }')
    read -r shown_o1 shown_o2 bar shown_p1 shown_p2 mo mp <<<"$line"
    printf '%-11s %-7s | %6s   %-13s | %6s   %-13s\n' "$map" "$setting" "$shown_o1" "$shown_o2" "$shown_p1" "$shown_p2"
    cells=$((cells + 1))
    if awk -v a="$mo" -v b="$mp" 'BEGIN { exit !(a > b) }'; then worse=$((worse + 1)); fi
    total_ours=$(awk -v t="$total_ours" -v a="$mo" 'BEGIN { print t + a }')
    total_pam=$(awk -v t="$total_pam" -v a="$mp" 'BEGIN { print t + a }')
  done
done
awk -v o="$total_ours" -v p="$total_pam" -v c="$cells" -v w="$worse" 'BEGIN {
  printf "\nmean wrong share: mirl %.2f %%, pamstereogram %.2f %%; mirl above pamstereogram in %d of %d cells\n", o / c, p / c, w, c }'
