#!/usr/bin/env bash
# The setup screen where no display server is named never loads libSDL2:
# the display choice reads the environment before it would ask SDL, and the
# speaker waits for its first tone. The process's own map of what is loaded
# is looked at while the screen is up and after typing into it; then the
# beep of an error loads libSDL2 for its tone, which shows that the same
# look sees it when it is there. (SDL's dummy audio driver stands for a
# sound card.)
#
# Usage: setup_without_display_test.sh MIRL
source "$(dirname "$0")/../support/e2e.sh"
mirl=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
e2e_setup setup-without-display
work=$E2E_DIR

mkdir "$work/run"
cp "$source_dir/data/mirl.doc" "$source_dir/data/mirl.vid" "$work/run/"
# exec: the pane's process is the program itself.
suppress_sdl_dbus_leak
start_session "exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u MIRL_DISPLAY SDL_AUDIODRIVER=dummy '$mirl'" \
    "$work/run"
wait_for_text "Press <F1> to view documentation (HELP)"
pid=$(tm display-message -p -t S '#{pane_pid}')
[ "$(readlink "/proc/$pid/exe")" = "$(readlink -f "$mirl")" ] ||
    fail "the pane runs $(readlink "/proc/$pid/exe"), not the program"

maps_sdl() { grep -q 'libSDL2' "/proc/$pid/maps"; }
if maps_sdl; then fail "the setup screen maps libSDL2 at start"; fi
tm send-keys -t S -l "QZX.RAW"
wait_for_text "File to plot              : QZX.RAW"
if maps_sdl; then fail "typing into the setup screen mapped libSDL2"; fi
echo "ok: the setup screen without a display server maps no libSDL2"

tm send-keys -t S Enter
wait_for_text "ERROR:  unable to open RAW file QZX.RAW"
wait_until maps_sdl 50 || fail "the error's beep did not load libSDL2"
echo "ok: the first tone loads libSDL2"
