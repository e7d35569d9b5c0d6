# Helpers for the shell tests of the real binaries: a scratch directory,
# programs in tmux sessions at 80x25 (each on a tmux server of its own), an X
# server of its own, waiting for what the screen shows. A bash script sources
# this, calls e2e_setup NAME and leaves the cleanup to the EXIT trap: the tmux
# servers, the X server and the scratch directory go away however it ends.
#
#   E2E_DIR      the scratch directory, /tmp/mirl-e2e-NAME-PID.XXXXXX
#   E2E_SOCKET   the tmux server of the latest session (tm talks to it)
#   E2E_SERVERS  every tmux server started, for the cleanup
#   E2E_XTERM_DUMP  xterm options that let xterm_screen_text read its screen
# A script with more to end first (a program it started in the background)
# defines e2e_before_cleanup.
set -euo pipefail
export LC_ALL=C.UTF-8
# The programs' tones go to SDL's silent audio driver: a machine running the
# tests has no speaker to hear, and SDL's real drivers load and unload sound
# libraries that leave the leak checker's thread-local roots dangling (its
# tracer then dies at exit in the sanitizer build).
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# A count of tries (or seconds) for a wait on a state, stretched by how busy
# the machine is now: $1 on an idle machine, times 1 + 4 x (load average /
# cores) beyond it (5 with every core busy). The wait ends the moment the
# state is there; this only bounds how long a broken one takes to fail.
e2e_stretch() {
    local load cores
    read -r load _ </proc/loadavg
    cores=$(nproc)
    awk -v n="$1" -v load="$load" -v cores="$cores" \
        'BEGIN { f = 1 + 4 * load / cores; printf "%d\n", n * f + 0.999 }'
}

e2e_setup() {
    E2E_NAME="mirl-e2e-$1-$$"
    E2E_DIR=$(mktemp -d "/tmp/$E2E_NAME.XXXXXX")
    E2E_SERVERS=()
    E2E_SOCKET=""
    E2E_XVFB_PID=""
    E2E_XTERM_DUMP=(-xrm "XTerm*printFileImmediate: $E2E_DIR/xterm-screen"
        -xrm 'XTerm*VT100.translations: #override Ctrl Shift <Key>F12: print-immediate()')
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
# screen can be read; all it writes is kept in the file session_output
# names.
start_session() {
    E2E_SOCKET="$E2E_NAME-${#E2E_SERVERS[@]}"
    E2E_SERVERS+=("$E2E_SOCKET")
    local directory=()
    if [ -n "${2:-}" ]; then directory=(-c "$2"); fi
    tm -f /dev/null start-server \; set-option -wg remain-on-exit on \; \
        new-session -d -s S -x 80 -y 25 "${directory[@]}" "$1" \; \
        pipe-pane -t S -o "cat >'$(session_output)'"
}

# The file that holds all the latest session's program has written.
session_output() {
    echo "$E2E_DIR/$E2E_SOCKET.out"
}

# The process the shell of session S runs (the program under test).
program_pid() {
    ps -o pid= --ppid "$(tm display -p -t S '#{pane_pid}')" | tr -d ' '
}

# Whether process $1 sleeps waiting on a descriptor (poll, select, a read;
# x86-64 system call numbers): with nothing left to do, it waits for a key.
# A process stopped, running, or sleeping on a timer alone is not waiting.
waiting_for_input() {
    local stat call
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat:0:1}" = S ] || return 1
    read -r -a call <"/proc/$1/syscall" || return 1
    case ${call[0]} in
    0 | 23 | 232 | 270 | 281) ;;          # read, select, epoll_wait, pselect6, epoll_pwait
    7 | 271) [ "$((call[2]))" -gt 0 ] ;; # poll, ppoll on some descriptors
    *) return 1 ;;
    esac
}

# The terminal of session S's pane.
pane_tty() {
    tm display -p -t S '#{pane_tty}'
}

# Whether the program of session S has read all that was typed into its
# terminal and waits for more.
input_drained() {
    [ "$(unread_bytes "$(pane_tty)")" = 0 ] && waiting_for_input "$(program_pid)"
}

# Waits up to $2 seconds (default 10) until process $1 waits for input;
# fails with $3.
wait_for_input_wait() {
    wait_until "waiting_for_input '$1'" $((${2:-10} * 10)) ||
        fail "${3:-process $1 never came to wait for input}"
}

# The colour sequence in force where the text $1 first starts on the
# screen, or on its row $2.
colours_of() {
    local screen
    screen=$(tm capture-pane -p -e -t S)
    if [ -n "${2:-}" ]; then screen=$(sed -n "$2p" <<<"$screen"); fi
    grep -o $'\e\\[[0-9;]*m'"$1" <<<"$screen" | head -n1 | sed "s/$1\$//"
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
    local limit i
    limit=$(e2e_stretch $((${2:-10} * 20)))
    for ((i = 0; i < limit; i++)); do
        if grep -qF -- "$1" <<<"$(screen_text)"; then return 0; fi
        sleep 0.05
    done
    fail "${3:-the screen never showed \"$1\"}"
}

# Waits up to $2 seconds (default 10) until the screen no longer shows $1.
wait_for_text_gone() {
    local limit i
    limit=$(e2e_stretch $((${2:-10} * 20)))
    for ((i = 0; i < limit; i++)); do
        if ! grep -qF -- "$1" <<<"$(screen_text)"; then return 0; fi
        sleep 0.05
    done
    fail "the screen still shows \"$1\""
}

# Waits up to $2 tenths of a second (stretched by the load, e2e_stretch) for
# the command in $1 to succeed; false when it never did.
wait_until() {
    local tries
    tries=$(e2e_stretch "$2")
    while ! eval "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# How many bytes wait unread in the terminal, pipe or FIFO $1 (a pipe as
# /proc/PID/fd/N): what a program has not read yet, or what a port took.
unread_bytes() {
    perl -e 'use Fcntl;
        sysopen(my $f, $ARGV[0], O_RDONLY | O_NONBLOCK | O_NOCTTY) or die "$ARGV[0]: $!\n";
        my $count = pack("L", 0);
        ioctl($f, 0x541B, $count) or die "FIONREAD: $!\n"; # FIONREAD
        print unpack("L", $count), "\n"' "$1"
}

# Whether the pipe or FIFO $1 is full: its writer is blocked.
pipe_full() {
    local capacity
    capacity=$(perl -e 'use Fcntl;
        sysopen(my $f, $ARGV[0], O_RDONLY | O_NONBLOCK) or die "$ARGV[0]: $!\n";
        print fcntl($f, 1032, 0), "\n"' "$1" 2>/dev/null) || return 1 # F_GETPIPE_SZ
    # A write that does not fit leaves the end of the last page free.
    [ "$(unread_bytes "$1" 2>/dev/null)" -gt $((capacity - 4096)) ]
}

# The text of the screen of an xterm started with "${E2E_XTERM_DUMP[@]}"
# among its options and the keyboard (the pointer) on it: Ctrl-Shift-F12,
# a key its program never sees, makes xterm write its screen to a file.
xterm_screen_text() {
    local dump i limit
    rm -f "$E2E_DIR"/xterm-screen*
    xdotool key ctrl+shift+F12
    for ((i = 0, limit = $(e2e_stretch 40); i < limit; i++)); do
        for dump in "$E2E_DIR"/xterm-screen*; do
            if [ -s "$dump" ]; then
                cat "$dump"
                return 0
            fi
        done
        sleep 0.05
    done
    return 1
}

# Waits up to $2 seconds (default 10) until that xterm shows the text $1;
# fails with $3, or with a message naming the text, and the screen.
wait_for_xterm_text() {
    local deadline text=""
    deadline=$((SECONDS + $(e2e_stretch "${2:-10}")))
    while :; do
        text=$(xterm_screen_text) || text="(xterm wrote no screen)"
        if grep -qF -- "$1" <<<"$text"; then return 0; fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.1
    done
    fail "${3:-the terminal never showed \"$1\"}
--- terminal:
$text"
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
