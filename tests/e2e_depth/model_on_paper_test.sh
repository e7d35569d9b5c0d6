#!/usr/bin/env bash
# A model printed at a size: `mirl plot torus.stl --size 150mm --device
# "Generic Postscript" --dpi 300`. Ghostscript renders the page; the
# picture on it is 150 mm at 300 dpi wide (within a dot), and along its
# middle row the torus's depth shows: a dot whose link to the dot one
# pattern (31.75 mm, 375 dots) to its left is centred over the hole (no
# surface, depth 0) repeats that dot; over the ring most do not. The same model through `mirl depth` and then
# plotted as a depth picture gives the very same page. A hostile model is
# refused with one line, status 1 and no picture.
#
# Usage: model_on_paper_test.sh MIRL MAKE_MODELS
source "$(dirname "$0")/../support/e2e.sh"
mirl=$1
make_models=$2
e2e_setup depth
cd "$E2E_DIR"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$make_models" . || fail "make_models failed"
PAPERSIZE=a4 "$mirl" plot torus.stl --size 150mm --device "Generic Postscript" --dpi 300 \
    -o page.ps || fail "mirl plot of the model failed"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r300 -sPAPERSIZE=a4 -dFIXEDMEDIA \
    -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -dNOINTERPOLATE -sOutputFile=- page.ps |
    pamtopnm >page.pbm || fail "Ghostscript could not render the page"
# The ink's box: the picture with the alignment bars above it.
pnmcrop -white <page.pbm >picture.pbm 2>/dev/null || fail "nothing printed"
read -r width height < <(pamfile picture.pbm | sed -E 's/.* ([0-9]+) by ([0-9]+).*/\1 \2/')
expected=$(( (150 * 300 * 20 / 254 + 1) / 2 )) # 150 mm at 300 dpi, rounded: 1772
[ $((width - expected)) -le 1 ] && [ $((expected - width)) -le 1 ] ||
    fail "the picture is $width dots wide, not $expected"
# The torus is round: its middle row lies half the width above the bottom.
row=$((height - 1 - width / 2))
dots=$(pamcut -top "$row" -height 1 picture.pbm | pnmtoplainpnm | tail -n +3 | tr -d ' \n')
[ ${#dots} -eq "$width" ] || fail "the middle row has ${#dots} dots, not $width"
read -r holeSame holeAll ringSame ringAll < <(awk -v dots="$dots" -v p=375 -v w="$width" 'BEGIN {
    c = w / 2; hs = ha = rs = ra = 0
    for (x = p; x < w; ++x) {
        same = substr(dots, x + 1, 1) == substr(dots, x - p + 1, 1)
        d = x - p / 2 - c; if (d < 0) d = -d # the middle of the link
        if (d < 0.40 * c) { hs += same; ha++ }          # the hole: 1.8 of 4.2
        else if (d > 0.48 * c && d < 0.95 * c) { rs += same; ra++ } # the ring
    }
    print hs, ha, rs, ra }')
[ "$holeAll" -gt 500 ] && [ "$holeSame" -eq "$holeAll" ] ||
    fail "in the hole $holeSame of $holeAll dots repeat the pattern"
[ "$ringAll" -gt 300 ] && [ $((ringSame * 100)) -lt $((ringAll * 80)) ] ||
    fail "over the ring $ringSame of $ringAll dots repeat the pattern: no depth"
echo "ok: the model's page is $width dots wide, its depth in the middle row"

"$mirl" depth torus.stl --size 150mm --dpi 300 -o torus-depth.png || fail "mirl depth failed"
# The depth picture as netpbm decodes it: 16-bit grey, 0 in the hole at
# its centre, white on the crest of the ring (radius 3 of 4.2: 633 dots out).
pngtopnm torus-depth.png >torus-depth.pgm || fail "netpbm cannot decode the depth picture"
pamfile torus-depth.pgm | grep -q "PGM raw, 1772 by 1772  maxval 65535" ||
    fail "the depth picture is $(pamfile torus-depth.pgm)"
sample() { pamcut -left "$1" -top "$2" -width 1 -height 1 torus-depth.pgm | pnmtoplainpnm | tail -n 1 | tr -d ' '; }
[ "$(sample 886 886)" -eq 0 ] || fail "the hole's centre is at depth $(sample 886 886)"
[ "$(sample 886 253)" -gt 65000 ] || fail "the ring's crest is at depth $(sample 886 253)"
PAPERSIZE=a4 "$mirl" plot torus-depth.png --size 150mm --device "Generic Postscript" --dpi 300 \
    -o picture-page.ps || fail "mirl plot of the depth picture failed"
cmp -s page.ps picture-page.ps || fail "the model and its depth picture print differently"
echo "ok: the model and its depth picture print the same page"

# A binary STL that declares more triangles than it holds.
{ head -c 80 /dev/zero; printf '\xff\xff\xff\x0f'; head -c 100 /dev/zero; } >hostile.stl
status=0
"$mirl" depth hostile.stl -o hostile.png 2>said.txt || status=$?
[ "$status" -eq 1 ] || fail "a hostile model ended with status $status, not 1"
[ "$(wc -l <said.txt)" -eq 1 ] && grep -q "^mirl: hostile.stl: declares 268435455 triangles" said.txt ||
    fail "a hostile model said: $(cat said.txt)"
[ ! -e hostile.png ] || fail "a hostile model left a picture"
status=0
"$mirl" plot hostile.stl -o hostile.png 2>said.txt || status=$?
[ "$status" -eq 1 ] && [ ! -e hostile.png ] || fail "mirl plot of a hostile model: status $status"
echo "ok: a hostile model refused with one line"
