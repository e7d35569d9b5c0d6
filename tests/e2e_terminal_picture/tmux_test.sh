#!/usr/bin/env bash
# The picture through tmux: xterm as a VT340 runs tmux with passthrough on,
# tmux runs the program; the terminal is asked through tmux and the 320x200
# mode shows (twice enlarged) what the engine draws, at the pane's place,
# comes back after a resize, and goes at the key. With passthrough off and
# MIRL_DISPLAY=terminal the terminal is not asked at all (the pane's title
# stays) and a plot finds no graphics hardware.
#
# Usage: tmux_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO PTY_RELAY
source "$(dirname "$0")/lib.sh"

make_run_directory
start_x_server
write_run_script 0
socket="$E2E_NAME-outer"
E2E_SERVERS+=("$socket")
printf 'set -g allow-passthrough on\nset -g status off\n' >"$work/tmux.conf"
start_xterm 120 45 "tmux -L $socket -f $work/tmux.conf new-session bash $work/run.sh"

load_and_accept MIRL.PCX
reference 2 SVGA256 0 "$work/reference/vga320.ppm"
pick_vga256 1
verdict=$(wait_for_picture "$work/reference/vga320.ppm" 640 400) || exit 1
echo "ok: through tmux's passthrough xterm shows VGA 256 320x200: $verdict"
# A resize: tmux redraws the pane and drops passthrough meanwhile; the
# picture comes back once it has, three times enlarged in 170x50 cells.
window=$(xwininfo -name mirl-terminal | awk '/Window id:/ {print $4}')
xdotool windowsize "$window" 1020 650
verdict=$(wait_for_picture "$work/reference/vga320.ppm" 960 600) || exit 1
echo "ok: after a resize inside tmux the picture came back at the new size: $verdict"
mark_screen
key space
wait_for_screen "Press <F1>"
# The picture is gone from xterm itself, not only from tmux's idea of the pane.
shoot 1 1 30 200
[ "$(pnmtoplainpnm "$work/shot.ppm" | tail -n +4 | tr -s ' \n' ' ' | awk '{print ($3 > 100 && $1 < 60)}')" = 1 ] ||
    fail "the picture stayed in the terminal after the key"
echo "ok: the key removed the picture from the terminal itself"
end_program

# Passthrough off: no question reaches tmux bare (a kitty query would
# become the pane's title).
tmux -L "$socket" set -g allow-passthrough off
title=$(tmux -L "$socket" display -p '#{pane_title}')
rm -f "$work/status" "$work/stty.after"
write_run_script 0 MIRL_DISPLAY=terminal
tmux -L "$socket" respawn-pane -k "bash $work/run.sh"
wait_until 'tmux -L "$socket" capture-pane -p | grep -qF "Press <F1>"' 100 ||
    fail "the program did not start again"
[ "$(tmux -L "$socket" display -p '#{pane_title}')" = "$title" ] ||
    fail "the pane's title changed: $(tmux -L "$socket" display -p '#{pane_title}')"
echo "ok: without passthrough the terminal is not asked; the pane's title stays"
typed MIRL.PCX
key Return
load_and_accept MIRL.PCX typed
pick_vga256 1
wait_until 'tmux -L "$socket" capture-pane -p | grep -qF "Graphics hardware not detected"' 100 ||
    fail "no graphics error without passthrough"
echo "ok: a plot then finds no graphics hardware"
end_program at-error
