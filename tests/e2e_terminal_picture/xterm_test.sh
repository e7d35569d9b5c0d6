#!/usr/bin/env bash
# The picture in xterm as a VT340 under Xvfb, the program behind a relay
# that delays everything the terminal sends by 600 ms (a slow link): the
# keys typed while the program starts reach the file field, the late
# replies never do, the 320x200 mode draws (twice enlarged) what the engine
# draws; a resize after drawing sends it again at the new size, one below
# 80x25 shows the request to enlarge the terminal instead (Esc then closes
# the picture, not the program); and in a
# window that holds 1024x768 the mode is still refused, beyond xterm's
# largest sixel image (1000x1000 by default), with the message that says so.
# Over a link slower than the program waits (2.5 s) the replies that come
# late never reach the file field.
#
# Usage: xterm_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO PTY_RELAY
source "$(dirname "$0")/lib.sh"

make_run_directory
start_x_server
write_run_script 600
# 180x66 cells of 6x13: 1080x858 pixels, room for 1024x768 but for xterm's limit.
start_xterm 180 66 "bash $work/run.sh"

# Typed the moment the program asks the terminal, long before the replies come.
wait_for_screen $'\033[c' 20
typed MIRL.PCX
key Return
load_and_accept MIRL.PCX typed
screen_sent | grep -qaF "63;1;2" && fail "a late reply reached the screen"
echo "ok: the name typed at start-up was kept over a 600 ms link, no reply became keys"

reference 2 SVGA256 0 "$work/reference/vga320.ppm"
pick_vga256 1
verdict=$(wait_for_picture "$work/reference/vga320.ppm" 960 600) || exit 1 # three times
echo "ok: VGA 256 320x200 over the slow link: $verdict"

# Smaller: 100x40 cells (600x520) holds it once.
window=$(xwininfo -name mirl-terminal | awk '/Window id:/ {print $4}')
xdotool windowsize "$window" 600 520
verdict=$(wait_for_picture "$work/reference/vga320.ppm" 320 200) || exit 1
echo "ok: after a resize the picture was sent again, once enlarged: $verdict"
# Smaller than 80x25 (60x20): the request to enlarge shows instead of the
# picture; Esc closes the picture (the program goes on, its setup screen
# still waiting for a larger terminal), and enlarged it is back.
mark_screen
xdotool windowsize "$window" 360 260
wait_for_screen "Please enlarge the terminal"
echo "ok: made too small, the picture gave way to the request to enlarge the terminal"
mark_screen
key Escape
wait_for_screen "Please enlarge the terminal"
[ -s "$work/status" ] && fail "Esc over the picture ended the program"
xdotool windowsize "$window" 1080 858
wait_for_screen "Press <F1>"
echo "ok: Esc closed the picture, not the program; enlarged, the setup screen came back"

wait_for_screen "Press <F1>"
mark_screen
key Return
load_and_accept MIRL.PCX typed
pick_vga256 5 0
wait_for_screen "Beyond the largest image: smaller mode or raise maxGraphicSize"
echo "ok: 1024x768 beyond xterm's largest sixel image is refused: pick a smaller mode or raise maxGraphicSize"
end_program at-error
echo "ok: Esc ended the program, terminal settings restored"

# A link slower than the wait (2.5 s): no picture, and the replies that
# come after the wait are dropped, never read as keys into the file field.
kill "$terminal_pid"
wait_until '! xwininfo -name mirl-terminal >/dev/null 2>&1' 50 || fail "the first xterm stayed"
rm -f "$work/status" "$work/stty.before" "$work/stty.after" "$work/run/temp.raw"
write_run_script 2500
start_xterm 100 40 "bash $work/run.sh"
wait_for_screen "Press <F1>" 20
# The replies reach the program before the name typed after them does: once
# the name has loaded the file, the replies were taken in too.
wait_until 'grep -qaF "63;1;2" "$work/delivered.log" 2>/dev/null' 100 ||
    fail "the relay never delivered the terminal's replies"
typed MIRL.PCX
key Return
load_and_accept MIRL.PCX typed
screen_sent | grep -qaF "63;1;2" && fail "a late reply reached the screen"
echo "ok: replies 2.5 s late never reached the screen; the name typed after them was loaded"
# Esc closes the device menu; once the screen has been redrawn for it, the
# next Esc, on the form, ends the program (an Esc right behind another
# would be read with it as one key).
mark_screen
key Escape
wait_until '[ -n "$(screen_sent)" ]' 100 || fail "the device menu stayed after Esc"
end_program at-error
