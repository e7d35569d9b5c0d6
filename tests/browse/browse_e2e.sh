#!/usr/bin/env bash
# The real program in tmux: the manual viewer (F1) and the directory picker
# (Enter on the file field's "*.PCX") show a file full of terminal escape
# sequences and a file name made of one as CP437 glyphs; nothing of them
# reaches the terminal as a control sequence.
#   browse_e2e.sh PROGRAM
source "$(dirname "$0")/../support/e2e.sh"
program=$1
e2e_setup browse
work=$E2E_DIR

# Waits up to 5 s for the screen to show the text $1; fails with $2.
expect_screen() { wait_for_text "$1" 5 "$2"; }

esc=$(printf '\033')
printf '\033[2J\033[H\033]0;owned\007\033[31mRED\033[0m visible\r\nsecond line\r\n' >"$work/mirl.doc"
: >"$work/moon.pcx"
: >"$work/${esc}[2Jx.pcx"

start_session "'$program'" "$work"
expect_screen "Mirl Depthmaker" "the setup screen did not come up"

tm send-keys -t S F1
# ESC shows as ← (U+2190), BEL as • (U+2022).
expect_screen "←[2J←[H←]0;owned•←[31mRED←[0m visible" "the manual's bytes are not shown as glyphs"
expect_screen "second line" "the manual's second line is missing"
grep -qF "<UP>──<DOWN>" <<<"$(screen_text)" || fail "no key bar"

tm send-keys -t S Escape
wait_for_text_gone "<UP>──<DOWN>"
expect_screen "File to plot              : *.PCX" "the viewer did not give the setup screen back"
tm send-keys -t S Enter
expect_screen "Directory of *.PCX    2 files" "the picker did not list the two pictures"
expect_screen "←[2JX.PCX     MOON.PCX" "the escape-sequence name is not shown as glyphs"

# Right, Enter: MOON.PCX comes back into the file field.
unchosen=$(colours_of MOON.PCX)
tm send-keys -t S Right
wait_until '[ "$(colours_of MOON.PCX)" != "$unchosen" ]' 50 || fail "Right did not move to MOON.PCX"
tm send-keys -t S Enter
expect_screen "MOON.PCX" "the chosen name is not in the file field"
grep -qF "Directory of" <<<"$(screen_text)" && fail "the picker did not close"
echo "ok"
