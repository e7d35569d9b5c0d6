# Helpers for the shell tests of the real binaries: a scratch directory,
# programs in tmux sessions at 80x25 (each on a tmux server of its own), an X
# server of its own, waiting for what the screen shows. A bash script sources
# this, calls e2e_setup NAME and leaves the cleanup to the EXIT trap: the tmux
# servers, the X server and the scratch directory go away however it ends.
#
#   E2E_DIR      the scratch directory, /tmp/mirl-e2e-NAME-PID.XXXXXX
#   E2E_SOCKET   the tmux server of the latest session (tm talks to it)
#   E2E_SERVERS  every tmux server started, for the cleanup
# A script with more to end first (a program it started in the background)
# defines e2e_before_cleanup.
set -euo pipefail
export LC_ALL=C.UTF-8

e2e_setup() {
    E2E_NAME="mirl-e2e-$1-$$"
    E2E_DIR=$(mktemp -d "/tmp/$E2E_NAME.XXXXXX")
    E2E_SERVERS=()
    E2E_SOCKET=""
    E2E_XVFB_PID=""
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM HUP
}

e2e_cleanup() {
    local server
    if declare -F e2e_before_cleanup >/dev/null; then e2e_before_cleanup || true; fi
    for server in "${E2E_SERVERS[@]}"; do
        tmux -L "$server" kill-server 2>/dev/null || true
    done
    if [ -n "$E2E_XVFB_PID" ]; then kill "$E2E_XVFB_PID" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$E2E_DIR"
}

tm() {
    tmux -L "$E2E_SOCKET" "$@"
}

# Starts session S running $1 (a shell command line) at 80x25, in directory
# $2 when given, on a tmux server of its own (a server just killed may still
# hold its socket). The pane stays when its program ends, so that its last
# screen can be read.
start_session() {
    E2E_SOCKET="$E2E_NAME-${#E2E_SERVERS[@]}"
    E2E_SERVERS+=("$E2E_SOCKET")
    local directory=()
    if [ -n "${2:-}" ]; then directory=(-c "$2"); fi
    tm -f /dev/null start-server \; set-option -wg remain-on-exit on \; \
        new-session -d -s S -x 80 -y 25 "${directory[@]}" "$1"
}

screen_text() {
    tm capture-pane -p -t S
}

# Says what went wrong, with the screen when a session was started, and ends
# the test.
fail() {
    echo "FAIL: $*" >&2
    if [ -n "$E2E_SOCKET" ]; then
        echo "--- screen:" >&2
        screen_text >&2 2>/dev/null || true
    fi
    exit 1
}

# Waits up to $2 seconds (default 10) until the screen shows the text $1;
# fails with $3, or with a message naming the text.
wait_for_text() {
    local limit=$((${2:-10} * 20)) i
    for ((i = 0; i < limit; i++)); do
        if grep -qF -- "$1" <<<"$(screen_text)"; then return 0; fi
        sleep 0.05
    done
    fail "${3:-the screen never showed \"$1\"}"
}

# Waits up to $2 seconds (default 10) until the screen no longer shows $1.
wait_for_text_gone() {
    local limit=$((${2:-10} * 20)) i
    for ((i = 0; i < limit; i++)); do
        if ! grep -qF -- "$1" <<<"$(screen_text)"; then return 0; fi
        sleep 0.05
    done
    fail "the screen still shows \"$1\""
}

# Waits up to $2 tenths of a second for the command in $1 to succeed; false
# when it never did.
wait_until() {
    local tries=$2
    while ! eval "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# An X server (1280x1024) on a display number it picks itself, so that tests
# running in parallel never share one; DISPLAY names it.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$E2E_DIR/display" \
        2>"$E2E_DIR/xvfb.log" &
    E2E_XVFB_PID=$!
    wait_until '[ -s "$E2E_DIR/display" ]' 100 ||
        fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
    export DISPLAY=":$(head -n1 "$E2E_DIR/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    suppress_sdl_dbus_leak
}

# In the sanitizer build: SDL's video opens a D-Bus connection it keeps for
# the life of the process (with DISPLAY set, D-Bus may try to reach its bus
# through the X display, and keeps what it allocated when that fails), which
# the leak checker would report at exit.
suppress_sdl_dbus_leak() {
    printf 'leak:libdbus-1.so\n' >"$E2E_DIR/lsan.supp"
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$E2E_DIR/lsan.supp"
}
