#!/usr/bin/env bash
# Printer ports that stop taking data, in the real program: a named pipe
# whose reader never reads, one whose reader goes away after a few bytes,
# and a command that never reads. Esc while the job waits abandons it; a
# port that took nothing for 5 s is "Printer off-line:", and "Stop Print"
# ends the job with "Graphics I/O error"; a reader that went away is the
# same error (never SIGPIPE); SIGTERM while the job waits ends the program
# with the terminal restored and the command ended (a temp.raw the run did
# not write itself left alone).
#
# Usage: stalled_port_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

holder=""
e2e_before_cleanup() {
    if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; fi
}

# From the setup screen with SMALL.RAW loaded: Enter through the form, then
# the device the menu remembers ("Generic Postscript", a page far larger
# than a pipe holds), portrait.
plot_postscript() {
    local tries=10
    until grep -qF "Select Printer/Display" <<<"$(screen_text)"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the form did not lead to the device menu"
        send Enter
        # Each Enter read and its field left before the next: a busy
        # machine would otherwise take them all at once, past the menu.
        wait_until input_drained 100 || fail "the program did not take the Enter"
        # tmux shows what the program drew a moment later.
        wait_until 'grep -qF "Select Printer/Display" <<<"$(screen_text)"' 10 || true
    done
    send Enter
    wait_for_text "Select Orientation"
    send Enter
}

expect_graphics_io_error() {
    wait_for_text "GRAPHICS ERROR: Graphics I/O error" 10
    send Space
    wait_for_text "File to plot              : SMALL.RAW"
    [ ! -e "$work/status" ] || fail "the program ended ($(cat "$work/status"))"
}

make_run_directory
fifo=$work/port.fifo
mkfifo "$fifo"
sleep 600 <>"$fifo" &
holder=$!

start_program "PAPERSIZE=letter MIRL_LPT1='$fifo'"
load_and_accept SMALL.RAW 40 13
pick_item 5
wait_for_text "Select Orientation"
send Enter

# 1. Esc while the port takes nothing: the job is abandoned, no prompt.
wait_for_text "Printing, <ESC> to abort..."
wait_until 'pipe_full "$fifo"' 100 || fail "the page did not fill the port's pipe"
send Escape
wait_for_text_gone "Printing, <ESC> to abort..." 4
wait_for_text "File to plot              : SMALL.RAW"
! grep -qF "Printer off-line:" <<<"$(screen_text)" || fail "the prompt came despite the Esc"
echo "ok: Esc abandons a job whose port takes nothing"

# 2. The port takes nothing for 5 s: printer off-line, then Stop Print.
plot_postscript
wait_for_text "Printer off-line:" 15 "a port that takes nothing never raised the critical error"
send S
send Enter
expect_graphics_io_error
echo "ok: a stalled port is \"Printer off-line:\", Stop Print gives \"Graphics I/O error\""

# 3. The reader goes away after a few bytes: EPIPE is the same error.
kill "$holder"
wait "$holder" 2>/dev/null || true
head -c 1000 "$fifo" >/dev/null &
holder=$!
plot_postscript
wait_for_text "Printer off-line:" 10 "a reader that went away raised no critical error"
send I
send Enter
expect_graphics_io_error
echo "ok: a reader that goes away is \"Printer off-line:\", not SIGPIPE"
end_program

# 4. SIGTERM while a command port takes nothing.
rm -f "$work/status" "$work/stty.after"
start_program "PAPERSIZE=letter MIRL_LPT1='|exec sleep 617'"
load_and_accept SMALL.RAW 40 13
touch "$work/run/temp.raw"
pick_item 5
wait_for_text "Select Orientation"
send Enter
wait_for_text "Printing, <ESC> to abort..."
wait_until 'pipe_full "/proc/$(pgrep -fx "sleep 617")/fd/0"' 100 ||
    fail "the page did not fill the pipe to the port's command"
kill -TERM "$(program_pid)"
wait_until '[ -s "$work/status" ]' 50 || fail "SIGTERM did not end the waiting program"
[ "$(cat "$work/status")" = 143 ] || fail "exit status $(cat "$work/status") after SIGTERM"
wait_until '[ -s "$work/stty.after" ]' 50 || fail "no terminal settings after the run"
cmp -s "$work/stty.before" "$work/stty.after" || fail "SIGTERM left the terminal changed"
[ -e "$work/run/temp.raw" ] || fail "SIGTERM removed a temp.raw this run did not write"
wait_until '! pgrep -fx "sleep 617" >/dev/null' 30 || fail "the port's command lives on"
echo "ok: SIGTERM while the port waits ends the program cleanly"
echo PASS
