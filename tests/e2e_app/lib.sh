# Helpers for the whole-program tests, on top of the shared ones
# (tests/support/e2e.sh): the program in a tmux session at 80x25 in a
# scratch directory of demo files, the road through the setup screen. Each script sources this with the
# program, the reference renderer, the display probe and the demo maker as
# its arguments, and leaves the cleanup to the EXIT trap.
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"

mirl=$(realpath "$1")
render_reference=$(realpath "$2")
display_probe=$(realpath "$3")
make_demo=$(realpath "$4")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

e2e_setup app
work=$E2E_DIR

# The demo files, the manual and the colour scheme in $work/run.
make_run_directory() {
    mkdir -p "$work/run"
    "$make_demo" "$work/run"
    cp "$source_dir/data/mirl.doc" "$source_dir/data/mirl.vid" "$work/run/"
}

# Starts the program in $work/run inside a shell that records the terminal
# settings before and after it, and waits for the setup screen.
start_program() {
    local environment=${1:-}
    start_session "stty -g >'$work/stty.before'; env $environment '$mirl'; echo \$? >'$work/status'; stty -g >'$work/stty.after'; sleep 30" \
        "$work/run"
    wait_for_text "Press <F1> to view documentation (HELP)"
}

# The program's process: the child of the session's shell.
program_pid() {
    ps -o pid= --ppid "$(tm display -p -t S '#{pane_pid}')" | tr -d ' '
}

send() { tm send-keys -t S "$@"; sleep 0.15; }
type_text() { tm send-keys -t S -l "$1"; sleep 0.15; }

# The road to the plot: the file $1 typed, Enter through the five fields;
# the pattern width and maximum elevation must come out as $2 and $3.
load_and_accept() {
    type_text "$1"
    send Enter
    wait_for_text "Width    : "
    send Enter # pattern width: width / 8
    wait_for_text "$(printf 'Pattern width (0-8000)    : %5d' "$2")" 3
    send Enter # maximum elevation: pattern width / 3
    wait_for_text "$(printf 'Maximum elevation (0-8000): %5d' "$3")" 3
    send Enter # colours
    send Enter # seed: the form is accepted
    wait_for_text "Select Printer/Display"
}

# Picks item $1 (1-based) of the menu on the screen.
pick_item() {
    local i
    for ((i = 1; i < $1; i++)); do send Down; done
    send Enter
}

window_shown() { xwininfo -name "Mirl Depthmaker" >/dev/null 2>&1; }

# Compares the program's display window with the picture $1 (a PPM), looking
# again for up to five seconds while it is still being drawn; sets verdict to
# what the probe says and fails with $2 when they never agree.
expect_window_shows() {
    local window_id geometry x y width height
    window_id=$(xwininfo -name "Mirl Depthmaker" | awk '/Window id:/ {print $4}')
    geometry=$(xwininfo -id "$window_id")
    x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
    width=$(awk '/^ *Width:/ {print $NF}' <<<"$geometry")
    height=$(awk '/^ *Height:/ {print $NF}' <<<"$geometry")
    verdict=""
    for _ in $(seq 50); do
        xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
            pamcut -left "$x" -top "$y" -width "$width" -height "$height" >"$work/shot.ppm"
        if verdict=$("$display_probe" compare "$work/shot.ppm" "$1"); then return 0; fi
        sleep 0.1
    done
    fail "$2: $verdict"
}

# Esc on the setup screen: the program ends with status 0 and the terminal
# settings as they were.
end_program() {
    send Escape
    wait_until '[ -s "$work/status" ]' 100 || fail "the program did not end after Esc"
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
    wait_until '[ -s "$work/stty.after" ]' 50 || fail "no terminal settings after the run"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed"
    [ ! -e "$work/run/temp.raw" ] || fail "temp.raw is still there"
    echo "ok: Esc ended the program, temp.raw deleted, terminal restored"
}

# From the device menu: VGA 256 at resolution $1 (1-based; 1 is 320x200),
# then waits for the display window and the terminal's notice about it;
# window_id names the window.
plot_in_window() {
    pick_item 7 # VGA 256
    wait_for_text "Select Resolution"
    pick_item "$1"
    wait_until window_shown 100 || fail "no display window"
    window_id=$(xwininfo -name "Mirl Depthmaker" | awk '/Window id:/ {print $4}')
    wait_for_text "The picture is in its own window: Esc stops the plot, then any key returns."
}
