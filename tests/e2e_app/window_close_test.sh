#!/usr/bin/env bash
# The display window's close button, as a window manager reports it (a
# WM_DELETE_WINDOW message): one Esc for the picture, which ends it and
# brings the setup screen back; the program goes on until Esc is pressed
# there.
#
# Usage: window_close_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
start_x_server
start_program

load_and_accept MIRL.PCX 80 26
plot_in_window 1 # 320x200
wait_for_finished_plot 0

"$display_probe" close "$window_id" || fail "the close request could not be sent"
wait_until '! window_shown' 50 || fail "the window stayed after its close button"
wait_for_text "File to plot              : MIRL.PCX"
wait_for_input_wait "$(program_pid)" 10 "the program does not wait for a key after the close button"
[ ! -s "$work/status" ] || fail "the program ended (status $(cat "$work/status")) after the close button"
echo "ok: the close button ended the picture, the setup screen is back"

end_program
