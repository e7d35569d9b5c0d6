#!/usr/bin/env bash
# A printed page: "Generic Postscript" in portrait to the default port
# LPT1.PRN. Ghostscript renders the page at the printer's 720 dpi on letter
# paper, and it must be exactly the engine's stereogram on the driver's page
# (paper white, ink black, as with two colours).
#
# Usage: printer_plot_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
start_program "PAPERSIZE=letter"
load_and_accept SMALL.RAW 40 13 # 320 / 8 and 40 / 3
pick_item 5 # Generic Postscript: one resolution, no menu
wait_for_text "Select Orientation"
send Enter # Portrait
wait_until '[ -s "$work/run/LPT1.PRN" ]' 100 || fail "no page reached LPT1.PRN"
wait_for_text "File to plot              : SMALL.RAW"
[ ! -e "$work/run/bgican.\$\$\$" ] || fail "a finished page left bgican.\$\$\$"
head -c 15 "$work/run/LPT1.PRN" | grep -q '^%!PS-Adobe-3.0' || fail "the page is not DSC PostScript"

gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r720 -sPAPERSIZE=letter -dFIXEDMEDIA \
    -dGraphicsAlphaBits=1 -dTextAlphaBits=1 -dNOINTERPOLATE -sOutputFile=- "$work/run/LPT1.PRN" |
    pamtopnm >"$work/page.pbm" || fail "Ghostscript could not render the page"
mkdir -p "$work/reference"
cp "$work/run/SMALL.RAW" "$work/reference/"
(cd "$work/reference" && PAPERSIZE=letter "$render_reference" SMALL.RAW 40 13 2 0 PSBGI 0 page.pbm) ||
    fail "reference renderer failed"
pamtopnm <"$work/reference/page.pbm" >"$work/expected.pbm"
cmp -s "$work/page.pbm" "$work/expected.pbm" ||
    fail "the printed page differs from the engine's picture ($(pnmfile "$work/page.pbm"))"
echo "ok: Ghostscript renders exactly the engine's stereogram from LPT1.PRN"

end_program
