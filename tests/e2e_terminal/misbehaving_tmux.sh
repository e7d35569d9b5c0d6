#!/usr/bin/env bash
# Inside tmux the program asks tmux about its pane at start-up. A `tmux` on
# PATH that misbehaves (2,000 bytes and then nothing, a trickle, a flood)
# neither keeps the setup screen from showing (within the question's bound,
# 2 s) nor outlives the question; nor does one that never answers outlive
# the program ended by SIGTERM while it asks.
# Usage: misbehaving_tmux.sh MIRL_BINARY
source "$(dirname "$0")/lib.sh"
mirl=$(realpath "$1")
e2e_setup terminal-misbehaving-tmux
f1_line="Press <F1> to view documentation (HELP)"

# Whether the process whose pid is in file $1 still runs (a zombie that
# tmux, busy, has not reaped yet has ended).
still_running() {
    local pid
    pid=$(cat "$1" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null &&
        [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]
}

# Starts the program with the fake tmux of body $2 in directory $1.
start_with_fake_tmux() {
    mkdir -p "$1/bin"
    printf '#!/bin/sh\necho $$ >%s/tmux.pid\n%s\n' "$1" "$2" >"$1/bin/tmux"
    chmod +x "$1/bin/tmux"
    start_session "cd '$1' && echo \$\$ >'$1/mirl.pid' && exec env -u DISPLAY -u WAYLAND_DISPLAY \
        -u MIRL_DISPLAY PATH='$1/bin':\"\$PATH\" TERM=tmux-256color '$mirl'"
}

cases=(
    "stalls" "head -c 2000 /dev/zero; exec sleep 1000"
    "trickles" "while :; do printf x; sleep 0.05; done"
    "floods" "exec cat /dev/zero"
)
for ((k = 0; k < ${#cases[@]}; k += 2)); do
    name=${cases[k]}
    start_with_fake_tmux "$E2E_DIR/$name" "${cases[k + 1]}"
    wait_for_text "$f1_line" 10 "with a tmux that ${name}, the setup screen never showed"
    wait_until "! still_running '$E2E_DIR/$name/tmux.pid'" 50 ||
        fail "a tmux that ${name} was left running"
    tm send-keys -t S Escape
    echo "ok: a tmux that ${name}: the setup screen showed, the client was ended"
    tm kill-server
done

# SIGTERM while a tmux that never answers is asked.
start_with_fake_tmux "$E2E_DIR/term" "exec sleep 1000"
wait_until "[ -s '$E2E_DIR/term/tmux.pid' ]" 50 || fail "the program never asked tmux"
kill -TERM "$(cat "$E2E_DIR/term/mirl.pid")"
wait_until "! still_running '$E2E_DIR/term/mirl.pid'" 50 ||
    fail "the program did not end at SIGTERM"
wait_until "! still_running '$E2E_DIR/term/tmux.pid'" 50 ||
    fail "the tmux asked was left running after SIGTERM"
echo "ok: SIGTERM while tmux is asked ends the program and the client"
