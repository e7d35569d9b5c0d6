#!/usr/bin/env bash
# Whole jobs, map PNG to stereogram PNG, against netpbm's pamstereogram on
# the same 8-bit depth maps, at 2048 x 1536 and 8192 x 6144 (a smooth hill
# with a raised plateau on a flat ground, as a 3D program renders one; made
# here by netpbm and compressed at the PNG writer's default, the bytes
# pnmtopng writes too): mirl from the PNG into a picture at its own size,
# pamstereogram from the same map as PGM (its own input format, so its
# reading costs the least), both with the same separations (pattern width
# 128, maximum elevation 42: -planes=86,128). Three kinds of job:
#   classic    mirl --colors 2        pamstereogram -blackandwhite
#   symmetric  mirl --algorithm symmetric --colors 2, beside the same
#              pamstereogram -blackandwhite (it has no other algorithm)
#   texture    mirl --texture TILE.png  pamstereogram -patfile TILE.ppm
#              (a 128 x 128 tile made from tests/data/texture/tile.png)
# Every round runs every command once, in turn; the medians of the elapsed
# times (bash's own clock around the bare command, so no timing process is
# counted) and of the peak resident memory (from /usr/bin/time -v, in runs
# of their own) are printed, with pamstereogram's time over mirl's. With a
# second mirl (BEFORE), it runs in the same rounds, for a before/after
# table. Then `mirl --version` (start-up alone), and a 4096 x 4096 16-bit
# PNG plotted the same way by mirl.
#
# Usage: bench/png/plot_vs_pamstereogram.sh [MIRL [RUNS [BEFORE]]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mirl=$(realpath "${1:-build/mirl}")
runs=${2:-9}
before=${3:+$(realpath "$3")}
work=$(mktemp -d /tmp/mirl-bench-plot-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The maps: an elliptic hill with a raised plateau in its middle.
make_map() { # WIDTH HEIGHT NAME
    pgmramp -ellipse "$1" "$2" >hill.pgm
    pgmmake 1.0 $(($1 / 5)) $(($2 / 5)) >plateau.pgm
    pnmpaste -replace plateau.pgm $(($1 * 2 / 5)) $(($2 * 2 / 5)) hill.pgm >"$3.pgm"
    pamtopng "$3.pgm" >"$3.png"
    rm hill.pgm plateau.pgm
}
make_map 2048 1536 map
make_map 8192 6144 poster
pgmramp -ellipse 4096 4096 | pamdepth 65535 | pamtopng >big16.png
pngtopnm "$here/../../tests/data/texture/tile.png" | pamscale -xsize 128 -ysize 128 >tile.ppm
pamtopng tile.ppm >tile.png

measure() { # NAME COMMAND...: appends "seconds kilobytes" to NAME.runs
    local name=$1 start end
    shift
    start=$EPOCHREALTIME
    "$@" >"$name.out" 2>/dev/null
    end=$EPOCHREALTIME
    /usr/bin/time -v -o "$name.time" "$@" >"$name.out" 2>/dev/null
    awk -v s="$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')" \
        '/Maximum resident set size/ {k = $2} END {print s, k}' FS=': ' "$name.time" >>"$name.runs"
}
median() { # FILE COLUMN
    sort -n -k"$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {print v[int((NR + 1) / 2)]}'
}
report() { # NAME LABEL
    printf '  %-44s median %6.3f s  peak %7.1f MiB  (%d runs)\n' "$2" "$(median "$1.runs" 1)" \
        "$(awk -v k="$(median "$1.runs" 2)" 'BEGIN {print k / 1024}')" "$(wc -l <"$1.runs")"
}
ratio() { # MIRL_NAME PAM_NAME LABEL
    awk -v a="$(median "$1.runs" 1)" -v b="$(median "$2.runs" 1)" -v l="$3" \
        'BEGIN {printf "  pamstereogram / %s: %.2f times the time\n", l, b / a}'
}

kinds=(classic symmetric texture)
mirl_options() { # KIND
    case $1 in
    classic) echo --colors 2 ;;
    symmetric) echo --algorithm symmetric --colors 2 ;;
    texture) echo --texture tile.png ;;
    esac
}
pam_options() { # KIND
    case $1 in
    texture) echo -patfile tile.ppm ;;
    *) echo -blackandwhite ;;
    esac
}
pam_name() { # KIND MAP
    case $1 in texture) echo "pam-texture-$2" ;; *) echo "pam-plain-$2" ;; esac
}

for map in map poster; do
    for ((i = 0; i < runs; i++)); do
        for kind in "${kinds[@]}"; do
            # shellcheck disable=SC2046
            measure "mirl-$kind-$map" "$mirl" plot "$map.png" --pattern-width 128 \
                --max-elevation 42 $(mirl_options "$kind") -o "mirl-$kind-$map.png"
            if [ -n "$before" ]; then
                # shellcheck disable=SC2046
                measure "before-$kind-$map" "$before" plot "$map.png" --pattern-width 128 \
                    --max-elevation 42 $(mirl_options "$kind") -o "before-$kind-$map.png"
            fi
            [ "$kind" = symmetric ] && continue # the classic's pamstereogram run stands
            # shellcheck disable=SC2046
            measure "$(pam_name "$kind" "$map")" pamstereogram -planes=86,128 -randomseed=1 \
                $(pam_options "$kind") "$map.pgm"
        done
    done
done
for ((i = 0; i < runs; i++)); do
    measure version "$mirl" --version
done
for ((i = 0; i < 3; i++)); do
    measure big "$mirl" plot big16.png --pattern-width 512 --max-elevation 170 -o big.png
done

for map in map poster; do
    read -r width height < <(head -c 20 "$map.pgm" | awk 'NR == 2 {print $1, $2}')
    echo "$width x $height 8-bit map, pattern width 128, maximum elevation 42:"
    for kind in "${kinds[@]}"; do
        echo " $kind:"
        report "mirl-$kind-$map" "mirl plot $map.png $(mirl_options "$kind")"
        [ -n "$before" ] && report "before-$kind-$map" "before: the same"
        report "$(pam_name "$kind" "$map")" "pamstereogram $(pam_options "$kind")"
        ratio "mirl-$kind-$map" "$(pam_name "$kind" "$map")" mirl
        if [ -n "$before" ]; then ratio "before-$kind-$map" "$(pam_name "$kind" "$map")" before; fi
    done
    echo " output sizes: $(for kind in "${kinds[@]}"; do
        printf '%s %s  ' "$kind" "$(stat -c %s "mirl-$kind-$map.png")"
    done)"
done
report version "mirl --version"
echo "4096 x 4096 16-bit PNG plotted at its own size:"
report big "mirl plot big16.png -o big.png"
