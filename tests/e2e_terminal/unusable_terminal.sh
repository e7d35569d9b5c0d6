#!/usr/bin/env bash
# What the program cannot use is said on standard error: a terminal type
# that cannot place the cursor (TERM=dumb) ends it with status 1 and the
# terminal as it was, not a blank screen; a MIRL_DISPLAY that names no
# display is a one-line warning, and the setup screen starts all the same.
# Usage: unusable_terminal.sh MIRL_BINARY
source "$(dirname "$0")/lib.sh"
mirl=$1
e2e_setup terminal-unusable
dir=$E2E_DIR/run
mkdir "$dir"

start_session "cd '$dir' && stty -g >before && TERM=dumb '$mirl' 2>err; echo \$? >rc; stty -g >after; exec sleep 60"
wait_for_file "$dir/rc" 10
wait_for_file "$dir/after" 10
[ "$(cat "$dir/rc")" = 1 ] || fail "TERM=dumb: status $(cat "$dir/rc"), expected 1"
grep -qF 'the terminal type "dumb" cannot place the cursor' "$dir/err" ||
    fail "TERM=dumb: no message on standard error: $(cat "$dir/err")"
[ "$(wc -l <"$dir/err")" = 1 ] || fail "TERM=dumb: not one line: $(cat "$dir/err")"
cmp -s "$dir/before" "$dir/after" || fail "TERM=dumb: the terminal settings changed"
echo "ok: TERM=dumb is a message and status 1"

rm -f "$dir/rc" "$dir/err"
start_session "cd '$dir' && TERM=tmux-256color MIRL_DISPLAY=sdl '$mirl' 2>err; echo \$? >rc; exec sleep 60"
wait_for_text "Press <F1> to view documentation (HELP)" 10
[ "$(cat "$dir/err")" = "mirl: MIRL_DISPLAY=sdl names no display (window or terminal): the display is chosen as without it" ] ||
    fail "MIRL_DISPLAY=sdl: not the one warning: $(cat "$dir/err")"
tm send-keys -t S Escape
wait_for_file "$dir/rc" 10
[ "$(cat "$dir/rc")" = 0 ] || fail "MIRL_DISPLAY=sdl: status $(cat "$dir/rc")"
echo "ok: an unknown MIRL_DISPLAY is one warning and the program runs"
