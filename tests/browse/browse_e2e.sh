#!/bin/sh
# The real program in tmux: the manual viewer (F1) and the directory picker
# (Enter on the file field's "*.PCX") show a file full of terminal escape
# sequences and a file name made of one as CP437 glyphs; nothing of them
# reaches the terminal as a control sequence.
#   browse_e2e.sh PROGRAM
set -eu
program=$1
work=$(mktemp -d /tmp/mirl-browse-e2e-XXXXXX)
server=mirl-browse-e2e-$$
cleanup() {
    tmux -L "$server" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
    echo "FAIL: $1" >&2
    echo "--- screen ---" >&2
    tmux -L "$server" capture-pane -p -t S >&2 || true
    exit 1
}

# Waits up to 5 s for the screen to show the text.
expect_screen() {
    for _ in $(seq 50); do
        if tmux -L "$server" capture-pane -p -t S | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
    done
    fail "$2"
}

esc=$(printf '\033')
printf '\033[2J\033[H\033]0;owned\007\033[31mRED\033[0m visible\r\nsecond line\r\n' >"$work/mirl.doc"
: >"$work/moon.pcx"
: >"$work/${esc}[2Jx.pcx"

cd "$work"
tmux -L "$server" -f /dev/null new-session -d -s S -x 80 -y 25 "$program"
expect_screen "Mirl Depthmaker" "the setup screen did not come up"

tmux -L "$server" send-keys -t S F1
# ESC shows as ← (U+2190), BEL as • (U+2022).
expect_screen "←[2J←[H←]0;owned•←[31mRED←[0m visible" "the manual's bytes are not shown as glyphs"
expect_screen "second line" "the manual's second line is missing"
tmux -L "$server" capture-pane -p -t S | grep -qF "<UP>──<DOWN>" || fail "no key bar"

tmux -L "$server" send-keys -t S Escape
sleep 0.3
tmux -L "$server" send-keys -t S Enter
expect_screen "Directory of *.PCX    2 files" "the picker did not list the two pictures"
expect_screen "←[2JX.PCX     MOON.PCX" "the escape-sequence name is not shown as glyphs"

# Right, Enter: MOON.PCX comes back into the file field.
tmux -L "$server" send-keys -t S Right
sleep 0.2
tmux -L "$server" send-keys -t S Enter
expect_screen "MOON.PCX" "the chosen name is not in the file field"
tmux -L "$server" capture-pane -p -t S | grep -qF "Directory of" && fail "the picker did not close"
echo "ok"
