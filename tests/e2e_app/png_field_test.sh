#!/usr/bin/env bash
# A PNG depth map in the file field: a 16-bit grey PNG (made by netpbm)
# typed into the field is converted and its header shown (DataSize 2, Max
# Value 32767); its page on "Generic Postscript" is byte for byte the page
# `mirl plot` makes of the same file, and Esc takes temp.raw with it; run in
# the terminal, `mirl plot` shows its progress there. A file
# that only says it is a PNG is refused with the picture message.
#
# Usage: png_field_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
pgmramp -diag 120 80 | pamdepth 65535 | pamtopng >"$work/run/depth.png" ||
    fail "netpbm could not make the PNG"
printf '\x89PNG\r\n\x1a\nbroken' >"$work/run/broken.png"
start_program "PAPERSIZE=letter"

type_text "broken.png"
send Enter
wait_for_text "ERROR:  unable to open BROKEN.PNG (or create temp file)"
[ ! -e "$work/run/temp.raw" ] || fail "a refused PNG left temp.raw"
echo "ok: a damaged PNG is refused and leaves no temp.raw"

load_and_accept depth.png 15 5 # 120 / 8 and 15 / 3
screen_text | grep -qF "Width    : 120" || fail "width not shown"
screen_text | grep -qF "Length   : 80" || fail "length not shown"
screen_text | grep -qF "DataSize : 2" || fail "data size not shown"
screen_text | grep -qF "Max Value: 32767" || fail "maximum value not shown"
echo "ok: the 16-bit PNG converted, its header shown"

pick_item 5 # Generic Postscript
wait_for_text "Select Orientation"
send Enter # Portrait
wait_until '[ -s "$work/run/LPT1.PRN" ]' 100 || fail "no page reached LPT1.PRN"
wait_for_text "File to plot              : DEPTH.PNG"
end_program

(cd "$work/run" && PAPERSIZE=letter "$mirl" plot depth.png --device "Generic Postscript" -o cli.ps) ||
    fail "mirl plot failed"
cmp -s "$work/run/LPT1.PRN" "$work/run/cli.ps" || fail "mirl plot's page differs from the setup screen's"
echo "ok: mirl plot gives the setup screen's page for the PNG"

# With standard error on a terminal the plot shows its progress there, and
# that the page is being sent once the plot is done; the page is the same.
start_session "PAPERSIZE=letter '$mirl' plot depth.png --device 'Generic Postscript' -o tty.ps; echo status=\$?; sleep 30" \
    "$work/run"
wait_for_text "status=0" 60
screen_text | grep -qF "mirl: plotting 100%, sending the page" ||
    fail "no progress on the terminal, or not the page being sent"
cmp -s "$work/run/tty.ps" "$work/run/cli.ps" || fail "the page differs when a terminal watches"
echo "ok: progress on the terminal's standard error"
