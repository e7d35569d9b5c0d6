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
window_shown() { xwininfo -name "Mirl Depthmaker" >/dev/null 2>&1; }
wait_until window_shown 100 || fail "no display window"
window_id=$(xwininfo -name "Mirl Depthmaker" | awk '/Window id:/ {print $4}')
# Like a PC's monitor in graphics mode, the terminal shows no text screen
# while the picture is up, just where the picture is.
wait_for_text "The picture is in its own window: Esc stops the plot, then any key returns."
screen_text | grep -qF "File to plot" && fail "the text screen shows beside the window"

mkdir -p "$work/reference"
cp "$work/run/MIRL.PCX" "$work/reference/"
(cd "$work/reference" && "$render_reference" MIRL.PCX 80 26 2 0 SVGA256 1 frame.ppm) ||
    fail "reference renderer failed"

geometry=$(xwininfo -id "$window_id")
x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
width=$(awk '/^ *Width:/ {print $NF}' <<<"$geometry")
height=$(awk '/^ *Height:/ {print $NF}' <<<"$geometry")
verdict=""
for _ in $(seq 50); do
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
        pamcut -left "$x" -top "$y" -width "$width" -height "$height" >"$work/shot.ppm"
    if verdict=$("$display_probe" compare "$work/shot.ppm" "$work/reference/frame.ppm"); then break; fi
    sleep 0.1
done
"$display_probe" compare "$work/shot.ppm" "$work/reference/frame.ppm" >/dev/null ||
    fail "the window does not show the engine's picture: $verdict"
echo "ok: the window shows the stereogram the engine draws ($verdict)"

send Space # any key ends the picture
wait_until '! window_shown' 50 || fail "the window stayed after the key"
wait_for_text "File to plot              : MIRL.PCX"
echo "ok: a key closed the window and brought the setup screen back"

end_program
