#!/usr/bin/env bash
# Typed ahead: "MIRL.PCX" and Enter typed before the program has the
# terminal reach it as the terminal's line discipline left them (the Enter
# a line feed), and the file field takes the Enter as Enter: the picture is
# loaded, no "Bad entry".
#
# Usage: typed_ahead_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
# The shell waits for "go" before it starts the program; the keys typed
# meanwhile wait in the terminal, in its cooked mode.
start_session "until [ -e '$work/go' ]; do sleep 0.05; done; '$mirl'; echo \$? >'$work/status'; sleep 30" \
    "$work/run"
type_text "MIRL.PCX"
send Enter
wait_for_text "MIRL.PCX" 10 "the keys were not typed (the terminal's echo)"
touch "$work/go"
wait_for_text "Width    : " 10
screen_text | grep -qF "Bad entry" && fail "the Enter typed ahead was refused"
screen_text | grep -qF "File to plot              : MIRL.PCX" || fail "the name did not reach the field"
echo "ok: Enter typed ahead loads the file"
send Escape
wait_until '[ -s "$work/status" ]' 100 || fail "the program did not end after Esc"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
