#!/usr/bin/env bash
# Esc during a printer plot: the plot stops, "One moment please..." asks the
# driver to cancel, "bgican.$$$" holds the one byte 0xFF, and no page reaches
# the port. The elevation file is a named pipe fed by the test, so the plot
# is held in the middle of the picture until the Esc has been typed.
#
# Usage: printer_abort_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
mkfifo "$work/run/SLOW.RAW"
rows=200
width=320
# The header and the first 20 rows at once, the rest when the test says.
(
    printf '\x40\x01\xc8\x00\x01\x00\xff\x00'
    head -c $((width * 20)) /dev/zero
    while [ ! -e "$work/go" ]; do sleep 0.05; done
    head -c $((width * (rows - 20))) /dev/zero
) >"$work/run/SLOW.RAW" &
feeder=$!

start_program "PAPERSIZE=letter"
type_text SLOW.RAW
send Enter
wait_for_text "Width    : 320"
send Enter
send Enter
send Enter
send Enter
wait_for_text "Select Printer/Display"
pick_item 5 # Generic Postscript
wait_for_text "Select Orientation"
send Enter
wait_for_text "Scanning line"
send Escape
sleep 0.3
touch "$work/go"
wait "$feeder" || true
wait_for_text_gone "Scanning line"
wait_for_text "File to plot              : SLOW.RAW"
[ ! -e "$work/run/LPT1.PRN" ] || fail "a page reached the port after Esc"
[ "$(od -An -tx1 "$work/run/bgican.\$\$\$" | tr -d ' \n')" = "ff" ] ||
    fail "bgican.\$\$\$ does not hold the one byte 0xFF"
echo "ok: Esc during the plot cancelled the page and left bgican.\$\$\$ = FF"

end_program
