# The terminal is given back as it was on every way out of the program:
# Esc, Ctrl-C, every terminating signal, and the terminal itself going away.
# Usage: restore.sh MIRL_BINARY
source "$(dirname "$0")/lib.sh"
mirl=$1
e2e_setup terminal-restore
f1_line="Press <F1> to view documentation (HELP)"

# Runs the program from a shell that notes the terminal settings before and
# after, and the exit status; waits for the setup screen. The shell stays
# (sleep) so that tmux keeps showing the live screen it went back to.
start_program() {
    local dir=$E2E_DIR/$1
    mkdir "$dir"
    start_session "cd '$dir' && echo BEFORE-MARKER && stty -g >before && \
TERM=tmux-256color '$mirl'; echo \$? >rc; stty -g >after; echo AFTER-MARKER; exec sleep 60"
    wait_for_text "$f1_line" 10
    RUN_DIR=$dir
}

# Waits for the exit status, then checks it and the terminal's settings.
expect_restored() {
    local expected_status=$1 how=$2
    wait_for_file "$RUN_DIR/rc" 10
    wait_for_file "$RUN_DIR/after" 10
    [ "$(cat "$RUN_DIR/rc")" = "$expected_status" ] ||
        fail "$how: exit status $(cat "$RUN_DIR/rc"), expected $expected_status"
    cmp -s "$RUN_DIR/before" "$RUN_DIR/after" ||
        fail "$how: stty -g before \"$(cat "$RUN_DIR/before")\" after \"$(cat "$RUN_DIR/after")\""
    wait_for_text AFTER-MARKER 5
    grep -qF BEFORE-MARKER <<<"$(screen_text)" || fail "$how: the shell's screen did not come back"
    [ "$(tm display -p -t S '#{cursor_flag}')" = 1 ] || fail "$how: the cursor stays hidden"
}

# --- Esc ends the program normally; Ctrl-Z is a key, not a signal.
start_program esc
read_before=$(awk '/^rchar:/ {print $2}' "/proc/$(program_pid)/io")
tm send-keys -t S C-z
# The program reads the key and waits for the next one (stopped, it waits
# for nothing).
wait_until '[ "$(awk "/^rchar:/ {print \$2}" "/proc/$(program_pid)/io")" -gt "$read_before" ] &&
    waiting_for_input "$(program_pid)"' 50 || fail "Ctrl-Z was not read as a key"
grep -qF "$f1_line" <<<"$(screen_text)" || fail "Ctrl-Z stopped the program"
[ ! -e "$RUN_DIR/rc" ] || fail "Ctrl-Z ended the program"
tm send-keys -t S Escape
expect_restored 0 "Esc"

# --- Ctrl-C (a byte in raw mode, no signal) ends it as SIGINT does.
start_program ctrl-c
tm send-keys -t S C-c
expect_restored 130 "Ctrl-C"

# --- Every signal whose default action ends the program, while it waits
# for a key: the terminal comes back, and a temp.raw the run did not write
# (the user's own) stays.
for signal in TERM HUP INT QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ; do
    start_program "sig$signal"
    touch "$RUN_DIR/temp.raw"
    pid=$(program_pid)
    [ -n "$pid" ] || fail "no program process under the pane's shell"
    kill "-$signal" "$pid"
    expect_restored "$((128 + $(kill -l "$signal")))" "SIG$signal"
    [ -e "$RUN_DIR/temp.raw" ] || fail "SIG$signal removed a temp.raw the run did not write"
    rm -f "$RUN_DIR/temp.raw"
done

# --- The terminal goes away (the window is closed): the program ends
# instead of spinning on a dead terminal.
mkdir "$E2E_DIR/hangup"
start_session "cd '$E2E_DIR/hangup' && echo \$\$ >pid && TERM=tmux-256color exec '$mirl'"
wait_for_text "$f1_line" 10
pid=$(cat "$E2E_DIR/hangup/pid")
tm kill-server
for ((i = 0, limit = $(e2e_stretch 100); i < limit; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    fail "the program lives on after its terminal went away"
fi
echo "restore: all checks passed"
