#!/usr/bin/env bash
# The road of one plot: a picture typed into the file field is converted and
# its header shown; Enter takes the pattern width and maximum elevation from
# it; "VGA 256" at "640x400" opens the display window, which shows exactly
# what the engine draws for that file, settings and seed; a key brings the
# setup screen back and Esc ends the program with "temp.raw" deleted.
#
# Usage: display_plot_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
start_x_server
start_program

load_and_accept MIRL.PCX 80 26 # 640 / 8 and 80 / 3
screen_text | grep -qF "Width    : 640" || fail "width not shown"
screen_text | grep -qF "Length   : 400" || fail "length not shown"
screen_text | grep -qF "Max Value: 255" || fail "maximum value not shown"
[ -e "$work/run/temp.raw" ] || fail "no temp.raw after the conversion"
echo "ok: picture converted, header and defaults shown"

pick_item 7 # VGA 256
wait_for_text "Select Resolution"
pick_item 2 # 640x400
wait_until window_shown 100 || fail "no display window"
# Like a PC's monitor in graphics mode, the terminal shows no text screen
# while the picture is up, just where the picture is.
wait_for_text "The picture is in its own window: Esc stops the plot, then any key returns."
screen_text | grep -qF "File to plot" && fail "the text screen shows beside the window"

mkdir -p "$work/reference"
cp "$work/run/MIRL.PCX" "$work/reference/"
(cd "$work/reference" && "$render_reference" MIRL.PCX 80 26 2 0 SVGA256 1 frame.ppm) ||
    fail "reference renderer failed"

expect_window_shows "$work/reference/frame.ppm" "the window does not show the engine's picture"
echo "ok: the window shows the stereogram the engine draws ($verdict)"

send Space # any key ends the picture
wait_until '! window_shown' 50 || fail "the window stayed after the key"
wait_for_text "File to plot              : MIRL.PCX"
echo "ok: a key closed the window and brought the setup screen back"

end_program
