#!/usr/bin/env bash
# `mirl animate --show` in tmux: without any display, the refusal said
# once the terminal is back; with its window under Xvfb (--loop), the
# window opens, what it shows changes as the frames go by, a key typed in
# the terminal closes it and ends the run with status 0 and the terminal
# settings as they were.
#
# Usage: show_test.sh MIRL
source "$(dirname "$0")/../support/e2e.sh"
mirl=$(realpath "$1")
e2e_setup animate-show
work=$E2E_DIR

# Four maps, 320 x 200: a square that moves right.
pgmmake 0 320 200 >"$work/ground.pgm"
pgmmake 0.8 80 60 >"$work/square.pgm"
for k in 0 1 2 3; do
    pnmpaste -replace "$work/square.pgm" $((80 + 20 * k)) 70 "$work/ground.pgm" | pnmtopng >"$work/d$k.png"
done

# Without a display server, in a terminal that draws no pictures: one line
# once the terminal is given back, status 1.
start_session "stty -g >'$work/stty.before'; DISPLAY= MIRL_DISPLAY=terminal '$mirl' animate 'd%d.png' --show; echo \$? >'$work/status'; stty -g >'$work/stty.after'; sleep 30" "$work"
wait_until '[ -s "$work/stty.after" ]' 100 || fail "the run without a display did not end"
[ "$(cat "$work/status")" = 1 ] || fail "exit status $(cat "$work/status") without a display"
refusal="mirl: GRAPHICS ERROR: Graphics hardware not detected (--show needs a display server, or a terminal that draws pictures)"
wait_until 'grep -qF "$refusal" "$(session_output)"' 50 || fail "no refusal without a display: $(screen_text)"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed"
echo "ok: without a display, one line after the terminal is given back"
rm "$work/status" "$work/stty.after"

start_x_server
start_session "stty -g >'$work/stty.before'; MIRL_DISPLAY=window '$mirl' animate 'd%d.png' --show --loop --fps 10; echo \$? >'$work/status'; stty -g >'$work/stty.after'; sleep 30" "$work"
window_shown() { xwininfo -name "Mirl Depthmaker" >/dev/null 2>&1; }
wait_until window_shown 100 || fail "no display window: $(screen_text)"
echo "ok: the window opened"

shot() {
    local id
    id=$(xwininfo -name "Mirl Depthmaker" | awk '/Window id:/ {print $4}')
    xwd -silent -id "$id" | xwdtopnm 2>/dev/null | pamdepth 255 | md5sum
}
first=$(shot)
wait_until '[ "$(shot)" != "$first" ]' 100 || fail "the window never changed"
echo "ok: the window shows the frames going by"

tm send-keys -t S Space
wait_until '[ -s "$work/status" ]' 100 || fail "the run did not end after a key"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
wait_until '! window_shown' 50 || fail "the window stayed after the key"
wait_until '[ -s "$work/stty.after" ]' 50 || fail "no terminal settings after the run"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal settings changed"
echo "ok: a key ended the play, the window closed, the terminal restored"
