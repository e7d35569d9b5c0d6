#!/usr/bin/env bash
# `mirl [OPTIONS]`: a usage error is told before the screen opens; the
# choices given are told in one line of the window and are in force for the
# plot: the page "Generic Postscript" prints of SMALL.RAW, symmetric, 50 mm
# wide, turned (the orientation menu opens on Landscape), is byte for byte
# the page `mirl plot` makes with the same options.
#
# Usage: setup_options_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
status=0
(cd "$work/run" && "$mirl" --algorithm symmetric --device 'VGA 256' </dev/null >"$work/out" 2>"$work/err") ||
    status=$?
[ "$status" = 2 ] || fail "a usage error: status $status, expected 2"
[ "$(cat "$work/err")" = "mirl: --device is an option of mirl plot; the setup screen asks for the device itself (mirl --help)" ] ||
    fail "not the usage error: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "something was written on standard output"
echo "ok: a usage error before the screen opens"

options="--algorithm symmetric --size 50mm --landscape"
start_session "stty -g >'$work/stty.before'; PAPERSIZE=letter '$mirl' $options; echo \$? >'$work/status'; stty -g >'$work/stty.after'; sleep 30" \
    "$work/run"
wait_for_text "Press <F1> to view documentation (HELP)"
wait_for_text "Also: symmetric, 50 mm wide, landscape"
echo "ok: the choices in force are told"
load_and_accept SMALL.RAW 40 13 # the fields as ever: 320 / 8 and 40 / 3
pick_item 5 # Generic Postscript
wait_for_text "Select Orientation"
send Enter # the menu opens on Landscape
wait_until '[ -s "$work/run/LPT1.PRN" ]' 100 || fail "no page reached LPT1.PRN"
wait_for_text "File to plot              : SMALL.RAW"
end_program

(cd "$work/run" && PAPERSIZE=letter "$mirl" plot SMALL.RAW --device "Generic Postscript" $options -o cli.ps) ||
    fail "mirl plot failed"
cmp -s "$work/run/LPT1.PRN" "$work/run/cli.ps" || fail "mirl plot's page differs from the setup screen's"
echo "ok: the setup screen's page is mirl plot's with the same options"
