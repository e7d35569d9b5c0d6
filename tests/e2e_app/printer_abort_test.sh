#!/usr/bin/env bash
# Esc during a printer plot: the plot stops, "One moment please..." asks the
# driver to cancel, "bgican.$$$" holds the one byte 0xFF, and no page reaches
# the port. The elevation file covers the whole page (28800 rows at 720 dpi
# on a sheet 40 inches long), and the program is stopped (SIGSTOP) in the
# middle of the picture until the Esc has been typed.
#
# Usage: printer_abort_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
rows=28800
width=320
{
    printf '\x40\x01\x80\x70\x01\x00\xff\x00'
    head -c $((width * rows)) /dev/zero
} >"$work/run/SLOW.RAW"

start_program "PAPERSIZE=8.5x40in"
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
kill -STOP "$(program_pid)"
line=$(screen_text | grep -o "Scanning line [0-9]*")
[ "${line#Scanning line }" -lt $((rows - 1)) ] || fail "the plot ended before it was stopped"
tm send-keys -t S Escape
sleep 0.3
kill -CONT "$(program_pid)"
wait_for_text_gone "Scanning line"
wait_for_text "File to plot              : SLOW.RAW"
[ ! -e "$work/run/LPT1.PRN" ] || fail "a page reached the port after Esc"
[ "$(od -An -tx1 "$work/run/bgican.\$\$\$" | tr -d ' \n')" = "ff" ] ||
    fail "bgican.\$\$\$ does not hold the one byte 0xFF"
echo "ok: Esc during the plot cancelled the page and left bgican.\$\$\$ = FF"

end_program
