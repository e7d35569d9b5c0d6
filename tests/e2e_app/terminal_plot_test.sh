#!/usr/bin/env bash
# The picture in the terminal itself: the program runs in xterm as a VT340
# (sixel graphics, 256 colour registers) under Xvfb, with no display server
# given to it. "VGA 256" at 640x400, "VGA/EGA 16" at 640x350 and "VGA 256"
# at 320x200 (twice enlarged) draw, at the terminal's top-left, what the
# engine draws for that file, settings and seed, dot for dot (each colour as
# near as sixel's percent levels name it); a key brings the setup screen
# back, and Esc ends the program with the terminal settings as they were.
#
# Usage: terminal_plot_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

sixel_tolerance=2 # a channel in percent comes back within 1.3 of its level

make_run_directory
start_x_server
cat >"$work/run.sh" <<SCRIPT
stty -g >'$work/stty.before'
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MIRL_DISPLAY '$mirl' 2>'$work/stderr'
echo \$? >'$work/status'
stty -g >'$work/stty.after'
sleep 30
SCRIPT
# 120x45 cells of 6x13 pixels, no border: the text area starts at 0,0.
(cd "$work/run" && exec xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' \
    -xrm 'XTerm*numColorRegisters: 256' "${E2E_XTERM_DUMP[@]}" \
    -title mirl-terminal -b 0 -bw 0 -geometry 120x45+0+0 -e bash "$work/run.sh" \
    2>"$work/xterm.log") &
xterm_pid=$!
e2e_before_cleanup() { kill "$xterm_pid" 2>/dev/null || true; }
wait_until 'xwininfo -name mirl-terminal >/dev/null 2>&1' 100 || fail "xterm did not start"
xdotool mousemove 200 200 # the keyboard follows the pointer: no window manager
wait_for_xterm_text "Press <F1> to view documentation (HELP)" 30

key() { xdotool key --delay 120 "$@"; }
typed() { xdotool type --delay 80 "$1"; }
# The form has moved to field $1 (its value, being edited, stands at the
# left).
editing() { wait_for_xterm_text "$1 : $2 " 10 "the form is not at \"$1\" with \"$2\""; }

# The terminal's top-left width x height as $work/shot.ppm.
shoot() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
        pamcut -left 0 -top 0 -width "$1" -height "$2" >"$work/shot.ppm"
}
# Waits until the top-left shows the reference $1 of $2 x $3 dots.
wait_for_picture() {
    local verdict="" _
    for _ in $(seq 150); do
        shoot "$2" "$3"
        if verdict=$("$display_probe" compare "$work/shot.ppm" "$1" "$sixel_tolerance"); then
            echo "$verdict"
            return 0
        fi
        sleep 0.2
    done
    fail "the terminal does not show the engine's picture: $verdict"
}
# The setup screen is back: the picture is gone and the window's blue is
# where the picture was.
wait_for_setup_screen() {
    local _ rgb
    for _ in $(seq 50); do
        xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
            pamcut -left 30 -top 200 -width 1 -height 1 | pnmtoplainpnm >"$work/dot.ppm"
        rgb=$(tail -n +4 "$work/dot.ppm" | tr -s ' \n' ' ')
        read -r r g b <<<"$rgb"
        if [ "$b" -gt 100 ] && [ "$r" -lt 60 ] && [ "$g" -lt 60 ]; then return 0; fi
        sleep 0.2
    done
    fail "the setup screen did not come back (dot at 30,200: $rgb)"
}

mkdir -p "$work/reference"
cp "$work/run/MIRL.PCX" "$work/reference/"
reference() { (cd "$work/reference" && "$render_reference" MIRL.PCX 80 26 "$1" 0 "$2" "$3" "$4") ||
    fail "reference renderer failed"; }

typed MIRL.PCX
key Return
# The conversion is done when temp.raw holds the header and 640x400 samples.
wait_until '[ "$(stat -c %s "$work/run/temp.raw" 2>/dev/null)" = 256008 ]' 100 ||
    fail "the picture was not converted"
editing "Pattern width (0-8000)   " 0
key Return Return # pattern width 80, maximum elevation 26
editing "Maximum colors (2-256)   " 2
typed 256         # every colour register in use
editing "Maximum colors (2-256)   " 256
key Return Return # the seed 0 accepts the form
wait_for_xterm_text "Select Printer/Display"
key Down Down Down Down Down Down Return # VGA 256
wait_for_xterm_text "Select Resolution"
key Down Return # 640x400
reference 256 SVGA256 1 "$work/reference/vga256.ppm"
verdict=$(wait_for_picture "$work/reference/vga256.ppm" 640 400) || exit 1
echo "ok: VGA 256 640x400 in the terminal: $verdict"

# The finished picture waiting for its key costs no processor time.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
mirl_pid=$(pgrep -P "$(pgrep -P "$xterm_pid" | head -n1)" | head -n1)
[ "$(cat "/proc/${mirl_pid:-0}/comm" 2>/dev/null)" = mirl ] || fail "the program's process was not found"
before=$(cpu_ticks "$mirl_pid")
sleep 2
spent=$(($(cpu_ticks "$mirl_pid") - before))
[ "$spent" -le 10 ] || fail "the waiting picture took $spent ticks in 2 seconds"
echo "ok: the waiting picture took $spent ticks of processor time in 2 seconds"

key space
wait_for_setup_screen
echo "ok: a key took the picture away and brought the setup screen back"

key Return # the file is loaded again
editing "Pattern width (0-8000)   " 80
key Return Return # pattern width, maximum elevation
editing "Maximum colors (2-256)   " 256
typed 256         # lowered to the 16 colours of the mode
key Return Return
wait_for_xterm_text "Select Printer/Display"
key Up Return # VGA/EGA 16: the menu opens on the device chosen last
wait_for_xterm_text "Select Resolution"
key Down Return # 640x350
reference 16 SVGA16 2 "$work/reference/ega16.ppm"
verdict=$(wait_for_picture "$work/reference/ega16.ppm" 640 350) || exit 1
echo "ok: VGA/EGA 16 640x350 in the terminal: $verdict"

key space
wait_for_setup_screen

# 320x200 fits twice: every dot a 2x2 block.
key Return
editing "Pattern width (0-8000)   " 80
key Return Return
editing "Maximum colors (2-256)   " 16
typed 256
key Return Return
wait_for_xterm_text "Select Printer/Display"
key Down Return # VGA 256
wait_for_xterm_text "Select Resolution"
key Return # 320x200
reference 256 SVGA256 0 "$work/reference/vga320.ppm"
verdict=$(wait_for_picture "$work/reference/vga320.ppm" 640 400) || exit 1
echo "ok: VGA 256 320x200 in the terminal, enlarged: $verdict"

key space
wait_for_setup_screen
key Escape
wait_until '[ -s "$work/status" ]' 100 || fail "the program did not end after Esc"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"): $(cat "$work/stderr")"
wait_until '[ -s "$work/stty.after" ]' 50 || fail "no terminal settings after the run"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed"
echo "ok: Esc ended the program, terminal settings restored"
