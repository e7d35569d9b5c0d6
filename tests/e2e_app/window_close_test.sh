#!/usr/bin/env bash
# The display window's close button, as a window manager reports it (a
# WM_DELETE_WINDOW message): one Esc for the picture, which ends it and
# brings the setup screen back; the program goes on until Esc is pressed
# there. And a window whose display connection is lost (killed by the
# window manager, as xkill does): the picture ends as by the close button,
# the setup screen says so, and the program goes on (a display plot after
# that says the same: no window is opened on the dead connection).
#
# Usage: window_close_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
start_x_server
start_program

load_and_accept MIRL.PCX 80 26
plot_in_window 1 # 320x200
sleep 2 # the plot of a 320x200 picture is done by then

"$display_probe" close "$window_id" || fail "the close request could not be sent"
wait_until '! window_shown' 50 || fail "the window stayed after its close button"
wait_for_text "File to plot              : MIRL.PCX"
sleep 1
[ ! -s "$work/status" ] || fail "the program ended (status $(cat "$work/status")) after the close button"
echo "ok: the close button ended the picture, the setup screen is back"

# Through the form again to the same device and resolution, which the menus
# remember, and the picture in its window once more.
to_the_device_menu() {
    send Enter # the file field: MIRL.PCX from temp.raw, then through the form
    wait_for_text "Width    : 640"
    send Enter
    send Enter
    send Enter
    send Enter
    wait_for_text "Select Printer/Display"
}
plot_again() {
    to_the_device_menu
    send Enter
    wait_for_text "Select Resolution"
    send Enter
    wait_until window_shown 100 || fail "no display window"
    window_id=$(xwininfo -name "Mirl Depthmaker" | awk '/Window id:/ {print $4}')
    sleep 2
}

plot_again
xkill -id "$window_id" >/dev/null || fail "xkill failed"
wait_for_text "GRAPHICS ERROR: The window's display connection was lost" 20
[ ! -s "$work/status" ] || fail "the program ended (status $(cat "$work/status")) with its connection"
send Enter # acknowledges the message
wait_for_text "File to plot              : MIRL.PCX"
echo "ok: a lost display connection ended the picture, the setup screen said so"

to_the_device_menu
send Enter
wait_for_text "Select Resolution"
send Enter
wait_for_text "GRAPHICS ERROR: The window's display connection was lost"
send Enter
wait_for_text "File to plot              : MIRL.PCX"
echo "ok: a display plot after the lost connection says so too"

end_program
