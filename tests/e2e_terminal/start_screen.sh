# The program's first screen in a real terminal: the title lines and the
# double frame where start-up puts them, their colours, the message about a
# missing colour scheme file, and a scheme file's colours on the terminal.
# Usage: start_screen.sh MIRL_BINARY MIRL_VID
source "$(dirname "$0")/lib.sh"
mirl=$1
scheme=$2
e2e_setup terminal-start

title="Mirl Depthmaker, Version 1.0"
title_row="$(printf '%26s' '')$title"
f1_line="Press <F1> to view documentation (HELP)"

# --- No mirl.vid: the message on row 25 while start-up waits its second.
mkdir "$E2E_DIR/empty"
start_session "cd '$E2E_DIR/empty' && TERM=tmux-256color exec '$mirl'"
wait_for_text "Could not find mirl.vid" 10
[ "$(row_text 25)" = "Could not find mirl.vid" ] || fail "the message is not alone at column 1 of row 25"
expect_colour 25 1 "231 19" "attrBright, bright white on blue"
wait_for_text "$f1_line" 10
tm send-keys -t S Escape
tm kill-server

# --- The shipped scheme: the setup screen's frame and lines, its colours.
mkdir "$E2E_DIR/shipped"
cp "$scheme" "$E2E_DIR/shipped/mirl.vid"
start_session "cd '$E2E_DIR/shipped' && TERM=tmux-256color exec '$mirl'"
wait_for_text "$f1_line" 10
expect_row 1 "$title_row"
[ -n "$(row_text 2)" ] || fail "row 2 holds no authorship notice"
expect_row 3 "╔$(printf '═%.0s' {1..78})╗"
for row in 4 12 22 23; do
    [ "$(char_at "$row" 1)" = "║" ] || fail "row $row does not start with ║"
    [ "$(char_at "$row" 80)" = "║" ] || fail "row $row does not end with ║"
done
expect_row 24 "╚$(printf '═%.0s' {1..78})╝"
expect_row 23 "║ $f1_line$(printf '%38s' '')║"
[ -z "$(row_text 25)" ] || fail "the message line is not clear: \"$(row_text 25)\""

# The 256-colour palette's nearest colours: white 231, magenta 127, grey
# 248, blue 19.
expect_colour 1 27 "231 127" "attrReverse 5Fh, white on magenta"
expect_colour 2 1 "231 127" "attrReverse across the whole row"
expect_colour 3 1 "248 19" "the frame in attrNormal 17h"
expect_colour 23 3 "231 19" "the F1 line in attrBright 1Fh"
expect_colour 10 40 "16 19" "the window's paper, 10h"
[ "$(tm display -p -t S '#{cursor_flag}')" = 1 ] || fail "the cursor is not shown on the setup screen"
tm send-keys -t S Escape
tm kill-server

# --- A scheme of its own: yellow on red titles, brown paper.
mkdir "$E2E_DIR/custom"
printf '\x67\x6f\x4e\x00\x60\x20\x30\x40\x50\x60\x70\xf0\x60\x01' >"$E2E_DIR/custom/mirl.vid"
start_session "cd '$E2E_DIR/custom' && TERM=tmux-256color exec '$mirl'"
wait_for_text "$f1_line" 10
expect_colour 1 27 "227 124" "attrReverse 4Eh, yellow on red"
expect_colour 3 1 "248 130" "the frame in 67h, grey on brown"

# --- The same screen on an 8-colour terminal: bright white is bold white.
tm send-keys -t S Escape
tm kill-server
start_session "cd '$E2E_DIR/shipped' && TERM=screen exec '$mirl'"
wait_for_text "$f1_line" 10
expect_row 3 "╔$(printf '═%.0s' {1..78})╗"
expect_colour 1 27 "7 5" "white on magenta"
expect_colour 3 1 "7 4" "grey on blue"
tm send-keys -t S Escape
tm kill-server

# --- A terminal that starts too small asks to be enlarged; the program
# carries on once it is.
E2E_SOCKET="$E2E_NAME-small"
E2E_SERVERS+=("$E2E_SOCKET")
tm -f /dev/null new-session -d -s S -x 60 -y 20 \
    "cd '$E2E_DIR/shipped' && TERM=tmux-256color exec '$mirl'"
wait_for_text "Please enlarge the terminal to at least 80x25 (now 60x20)." 10
tm resize-window -t S -x 100 -y 22
wait_for_text "(now 100x22)" 10
tm resize-window -t S -x 80 -y 25
wait_for_text "$f1_line" 10
expect_row 1 "$title_row"
expect_row 3 "╔$(printf '═%.0s' {1..78})╗"
tm send-keys -t S Escape
echo "start screen: all checks passed"
