# Helpers for the picture in real terminals under Xvfb: the program runs in
# a scratch directory of demo files behind pty_relay (which logs what the
# screen is sent, and may delay what the terminal sends), keys come from
# xdotool, and the picture is read back from the X server and compared with
# what the engine draws for the same file, settings and seed. Each script
# sources this with the program, the reference renderer, the display probe,
# the demo maker and the relay as its arguments.
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"

mirl=$(realpath "$1")
render_reference=$(realpath "$2")
display_probe=$(realpath "$3")
make_demo=$(realpath "$4")
pty_relay=$(realpath "$5")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

e2e_setup terminal-picture
work=$E2E_DIR
terminal_pid=""
e2e_before_cleanup() {
    if [ -n "${E2E_KEEP:-}" ]; then cp -r "$work" "$E2E_KEEP" || true; fi
    if [ -n "$terminal_pid" ]; then kill "$terminal_pid" 2>/dev/null || true; fi
}

make_run_directory() {
    mkdir -p "$work/run" "$work/reference"
    "$make_demo" "$work/run"
    cp "$source_dir/data/mirl.doc" "$source_dir/data/mirl.vid" "$work/run/"
    cp "$work/run/MIRL.PCX" "$work/reference/"
}

# The script a terminal runs: the program behind the relay (its output in
# screen.log; $1: the delay of the terminal's bytes in ms), its status and
# the terminal settings before and after. Extra environment in $2.
write_run_script() {
    log_mark=0
    # A log of the run before would answer the next run's first waits (its
    # setup screen "shown" before the program has even started).
    rm -f "$work/screen.log" "$work/delivered.log"
    cat >"$work/run.sh" <<SCRIPT
cd '$work/run'
stty -g >'$work/stty.before'
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MIRL_DISPLAY ${2:-} \
    '$pty_relay' --delay ${1:-0} --log '$work/screen.log' --delivered '$work/delivered.log' \
    -- '$mirl' 2>'$work/stderr'
echo \$? >'$work/status'
stty -g >'$work/stty.after'
sleep 60
SCRIPT
}

# xterm as a VT340 (sixel, 256 colour registers, its default largest image)
# of $1 columns x $2 rows of 6x13 cells, no border, at the screen's top-left,
# running $3.
start_xterm() {
    xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
        -title mirl-terminal -b 0 -bw 0 -geometry "$1x$2+0+0" -e "$3" \
        2>"$work/terminal.log" &
    terminal_pid=$!
    wait_until 'xwininfo -name mirl-terminal >/dev/null 2>&1' 300 || fail "xterm did not start"
    focus_terminal
}

# The keyboard to the terminal's window (there is no window manager to give
# it), once the window can take it.
focus_terminal() {
    local window
    window=$(xdotool search --sync --onlyvisible --name mirl-terminal | head -n1)
    xdotool mousemove --window "$window" 100 100
    xdotool windowfocus --sync "$window" || fail "the terminal's window never took the keyboard"
}

# What the screen was sent since the last mark, control sequences and all.
log_mark=0
mark_screen() { log_mark=$(stat -c %s "$work/screen.log" 2>/dev/null || echo 0); }
screen_sent() { tail -c +$((log_mark + 1)) "$work/screen.log" 2>/dev/null | tr -d '\000'; }
# Waits up to $2 seconds (default 30) until the screen was sent the text $1 since the mark.
wait_for_screen() {
    local limit i
    limit=$(e2e_stretch $((${2:-30} * 10)))
    for ((i = 0; i < limit; i++)); do
        if screen_sent | grep -qaF -- "$1"; then return 0; fi
        sleep 0.1
    done
    fail "the screen was never sent \"$1\""
}

key() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 40 "$1"; }

# The road to a plot, each step once the screen shows what it needs: the
# file $1 typed (unless $2 is "typed"), the form accepted with its defaults.
load_and_accept() {
    if [ "${2:-}" != typed ]; then
        wait_for_screen "Press <F1>"
        typed "$1"
        key Return
    fi
    wait_until '[ "$(stat -c %s "$work/run/temp.raw" 2>/dev/null)" = 256008 ]' 300 ||
        fail "the picture was not converted"
    wait_for_screen "Width    :"
    key Return Return Return Return # pattern width, maximum elevation, colours, seed
    wait_for_screen "Select Printer/Display"
}
# From the device menu: VGA 256 (the 7th row; $2 rows down, default 6: the
# menu opens on the device chosen last), then resolution $1 (1-based).
pick_vga256() {
    mark_screen
    local down
    for ((down = 0; down < ${2:-6}; down++)); do key Down; done
    key Return
    wait_for_screen "Select Resolution"
    local i
    for ((i = 1; i < $1; i++)); do key Down; done
    mark_screen
    key Return
}

# The screen's top-left width x height as $work/shot.ppm.
shoot() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
        pamcut -left "${3:-0}" -top "${4:-0}" -width "$1" -height "$2" >"$work/shot.ppm"
}
# Waits until the screen at ($4, $5) shows the reference $1 of $2 x $3 dots,
# each channel within $6 (default 2: sixel names levels in percent).
wait_for_picture() {
    local verdict="" _
    for _ in $(seq "$(e2e_stretch 100)"); do
        shoot "$2" "$3" "${4:-0}" "${5:-0}"
        if verdict=$("$display_probe" compare "$work/shot.ppm" "$1" "${6:-2}"); then
            echo "$verdict"
            return 0
        fi
        sleep 0.2
    done
    fail "the terminal does not show the engine's picture: $verdict"
}
# The engine's picture of MIRL.PCX (pattern width 80, maximum elevation 26,
# seed 0) in $1 colours on driver $2 mode $3, as $4.
reference() {
    (cd "$work/reference" && "$render_reference" MIRL.PCX 80 26 "$1" 0 "$2" "$3" "$4") ||
        fail "reference renderer failed"
}

# Esc on the setup screen ends the program with status 0 and the terminal
# settings as they were. With $1 "at-error" the screen is not waited for
# (a graphics error, a closed menu: nothing new is sent, but Esc ends it).
end_program() {
    if [ "${1:-}" != at-error ]; then wait_for_screen "Press <F1>"; fi
    key Escape
    wait_until '[ -s "$work/status" ]' 100 || fail "the program did not end after Esc"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"): $(cat "$work/stderr")"
    wait_until '[ -s "$work/stty.after" ]' 50 || fail "no terminal settings after the run"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed"
}
