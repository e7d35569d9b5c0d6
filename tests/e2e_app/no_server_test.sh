#!/usr/bin/env bash
# A DISPLAY naming an X server nobody runs: a display plot finds no graphics
# hardware, as without any display, instead of plotting into an invisible
# window; a key brings the setup screen back.
#
# Usage: no_server_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

absent=59999
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent - 1)); done

make_run_directory
suppress_sdl_dbus_leak
start_program "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:$absent"

load_and_accept MIRL.PCX 80 26
pick_item 7 # VGA 256
wait_for_text "Select Resolution"
pick_item 1 # 320x200
wait_for_text "GRAPHICS ERROR: Graphics hardware not detected" 10
screen_text | grep -qF "The picture is in its own window" && fail "a plot into no window"
echo "ok: DISPLAY=:$absent: GRAPHICS ERROR: Graphics hardware not detected"
send Space
wait_for_text "File to plot              : MIRL.PCX"

end_program
