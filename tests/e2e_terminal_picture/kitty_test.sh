#!/usr/bin/env bash
# The picture in a real kitty under Xvfb (kitty graphics, its frames
# compressed): the 320x200 mode shows, twice enlarged, exactly what the
# engine draws, at the window's top-left; a key brings the setup screen
# back and Esc ends the program with the terminal as it was.
#
# Usage: kitty_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO PTY_RELAY
source "$(dirname "$0")/lib.sh"

command -v kitty >/dev/null || fail "kitty is not installed (scripts/setup.sh installs it)"
make_run_directory
start_x_server
write_run_script 0
# kitty draws through OpenGL; Xvfb has none but Mesa's software one.
LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no \
    -o initial_window_width=800 -o initial_window_height=600 -o window_padding_width=0 \
    -o placement_strategy=top-left --title mirl-terminal bash "$work/run.sh" \
    >"$work/terminal.log" 2>&1 &
terminal_pid=$!
wait_until 'xwininfo -name mirl-terminal >/dev/null 2>&1' 150 || fail "kitty did not start"
geometry=$(xwininfo -name mirl-terminal)
left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
xdotool mousemove $((left + 300)) $((top + 300))

load_and_accept MIRL.PCX
reference 2 SVGA256 0 "$work/reference/vga320.ppm"
pick_vga256 1
verdict=$(wait_for_picture "$work/reference/vga320.ppm" 640 400 "$left" "$top" 0) || exit 1
echo "ok: kitty shows VGA 256 320x200 exactly: $verdict"
screen_sent | grep -qaF $'\033_Ga=T,f=100' || screen_sent | grep -qaF 'o=z' ||
    fail "the frames were not sent compressed"

mark_screen
key space
wait_for_screen "Press <F1>"
echo "ok: a key brought the setup screen back"
end_program
echo "ok: Esc ended the program, terminal settings restored"
