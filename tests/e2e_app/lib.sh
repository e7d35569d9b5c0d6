# Helpers for the whole-program tests: a private tmux server at 80x25 running
# the program in a scratch directory of demo files, an X server of its own,
# screenshots of the display window. Each script sources this with the
# program, the reference renderer, the display probe and the demo maker as
# its arguments, and leaves the cleanup to the EXIT trap.
set -euo pipefail
export LC_ALL=C.UTF-8

mirl=$(realpath "$1")
render_reference=$(realpath "$2")
display_probe=$(realpath "$3")
make_demo=$(realpath "$4")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

work=$(mktemp -d "/tmp/mirl-e2e-app.XXXXXX")
socket="mirl-e2e-app-$$"
xvfb_pid=""

cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

tm() { tmux -L "$socket" "$@"; }
screen_text() { tm capture-pane -p -t S; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    screen_text >&2 || true
    exit 1
}

# Waits up to $2 seconds (default 10) for the screen to show the text $1.
wait_for_text() {
    local tries=$((${2:-10} * 20))
    while ! screen_text | grep -qF -- "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the screen never showed \"$1\""
        sleep 0.05
    done
}

# Waits up to $2 seconds (default 10) until the screen no longer shows $1.
wait_for_text_gone() {
    local tries=$((${2:-10} * 20))
    while screen_text | grep -qF -- "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the screen still shows \"$1\""
        sleep 0.05
    done
}

# Waits up to $2 tenths of a second for the command in $1 to succeed.
wait_until() {
    local tries=$2
    while ! eval "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# The demo files, the manual and the colour scheme in $work/run.
make_run_directory() {
    mkdir -p "$work/run"
    "$make_demo" "$work/run"
    cp "$source_dir/data/mirl.doc" "$source_dir/data/mirl.vid" "$work/run/"
}

# An X server on a display number it picks itself.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    wait_until '[ -s "$work/display" ]' 100 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    # SDL keeps a D-Bus connection for the life of the process, which the
    # leak checker of the sanitizer build would report at exit.
    printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$work/lsan.supp"
}

# Starts the program in $work/run inside a shell that records the terminal
# settings before and after it, and waits for the setup screen.
start_program() {
    local environment=${1:-}
    tm -f /dev/null start-server \; set-option -wg remain-on-exit on \; \
        new-session -d -s S -x 80 -y 25 -c "$work/run" \
        "stty -g >'$work/stty.before'; env $environment '$mirl'; echo \$? >'$work/status'; stty -g >'$work/stty.after'; sleep 30"
    wait_for_text "Press <F1> to view documentation (HELP)"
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
