#!/usr/bin/env bash
# A printer job to a port that takes no data: MIRL_LPT1=/dev/full, so every
# write to the port fails. The program must ask on the message line with
# "Printer off-line:" and its three choices; "Try again" writes again and
# asks again; "Ignore error" (and "Stop Print") fail the job, which says so
# ("GRAPHICS ERROR: Graphics I/O error", even Esc only acknowledges it); and the program
# goes on: another job asks again, and Esc ends the program normally.
#
# Usage: printer_port_test.sh PATH/TO/mirl
source "$(dirname "$0")/../support/e2e.sh"

mirl=$(realpath "$1")
e2e_setup critical
work=$E2E_DIR

row() { screen_text | sed -n "$1p"; }

# Whether the word $1 is the one highlighted on row 25: its colours differ
# from those of the other two choices.
highlighted() {
    local mine other word
    mine=$(colours_of "$1" 25)
    [ -n "$mine" ] || return 1
    for word in "Try again" "Stop Print" "Ignore error"; do
        [ "$word" = "$1" ] && continue
        other=$(colours_of "$word" 25)
        [ -n "$other" ] && [ "$other" != "$mine" ] || return 1
    done
}

# Row 25 is the prompt with the choice $1 highlighted (the highlight comes
# after the alarm tones, so it is waited for).
expect_prompt() {
    local line tries=100
    wait_for_text "Printer off-line:"
    line=$(row 25)
    [ "${line:0:17}" = "Printer off-line:" ] || fail "the error is not at column 1: \"$line\""
    [ "${line:38:9}" = "Try again" ] || fail "\"Try again\" is not at column 39: \"$line\""
    [ "${line:53:10}" = "Stop Print" ] || fail "\"Stop Print\" is not at column 54: \"$line\""
    [ "${line:68:12}" = "Ignore error" ] || fail "\"Ignore error\" is not at column 69: \"$line\""
    while ! highlighted "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "\"$1\" is not the highlighted choice"
        sleep 0.05
    done
}

# Waits until row 25 no longer holds the prompt.
wait_for_prompt_gone() {
    local tries=200
    while row 25 | grep -qF "Printer off-line:"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the prompt stayed on row 25"
        sleep 0.05
    done
}

# A small elevation file: 64 samples by 16 rows, 8-bit, all flat.
{
    printf '\x40\x00\x10\x00\x01\x00\xff\x00'
    head -c 1024 /dev/zero
} >"$work/TINY.RAW"

start_session "MIRL_LPT1=/dev/full TERM=xterm-256color '$mirl'; echo \$? >'$work/status'" "$work"

wait_for_text "File to plot"
tm send-keys -t S "TINY.RAW" Enter
wait_for_text "Width    : 64"

# Enter through $1 fields of the form to the device menus, then the first
# printer, its first resolution and portrait.
start_job() {
    local n
    for ((n = 0; n < $1; n++)); do tm send-keys -t S Enter; done
    wait_for_text "Select Printer/Display"
    tm send-keys -t S Enter
    wait_for_text "Select Resolution"
    tm send-keys -t S Enter
    wait_for_text "Select Orientation"
    tm send-keys -t S Enter
}

start_job 4
expect_prompt "Try again"
tm send-keys -t S Right
expect_prompt "Stop Print"
tm send-keys -t S t
expect_prompt "Try again"

# Try again: the port is written again and refuses again, so a new prompt
# comes: its choices stand without a highlight while its alarm sounds, then
# the highlight is on "Try again".
tm send-keys -t S i
expect_prompt "Ignore error"
tm send-keys -t S T Enter
tries=100
while highlighted "Try again" || highlighted "Stop Print" || highlighted "Ignore error"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "no new prompt came after \"Try again\""
    sleep 0.02
done
expect_prompt "Try again"

# Ignore error: the job fails with its own message, a key acknowledges it
# and the setup screen is back, prompt gone.
tm send-keys -t S I Enter
wait_for_prompt_gone
wait_for_text "GRAPHICS ERROR: Graphics I/O error"
tm send-keys -t S Escape
wait_for_text_gone "GRAPHICS ERROR: Graphics I/O error"
wait_for_text "File to plot              : TINY.RAW"
[ ! -e "$work/status" ] || fail "the program ended after \"Ignore error\""

# The program goes on: the next job (the form starts again at the file
# field) asks again; "Stop Print" ends that job.
start_job 5
expect_prompt "Try again"
tm send-keys -t S S Enter
wait_for_prompt_gone
wait_for_text "GRAPHICS ERROR: Graphics I/O error"
tm send-keys -t S Space
wait_for_text_gone "GRAPHICS ERROR: Graphics I/O error"
wait_for_text "File to plot              : TINY.RAW"
[ ! -e "$work/status" ] || fail "the program ended after \"Stop Print\""

# Esc leaves the form and ends the program normally.
tm send-keys -t S Escape
wait_until '[ -s "$work/status" ]' 100 || fail "Esc did not end the program"
[ "$(cat "$work/status")" = 0 ] || fail "the program ended with status $(cat "$work/status")"
echo "PASS"
