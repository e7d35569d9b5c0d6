#!/usr/bin/env bash
# The keys that are ways out, as a user meets them: Ctrl-C ends the program
# as SIGINT does (status 130, "temp.raw" deleted, the terminal as it was),
# at the setup screen, in a terminal too small to show it and in the display
# window; Esc in a terminal too small ends it as Esc on the setup screen
# does (status 0); and behind a paste of 20,000 characters into the picker
# (the terminal keeps a few thousand keys of it) Ctrl-C still ends it at
# once. A crash signal gives the terminal back and takes temp.raw with it
# as well.
#
# Usage: ways_out_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
start_x_server

# A fresh run with a picture loaded ("temp.raw" made).
start_with_picture() {
    rm -f "$work/status" "$work/stty.before" "$work/stty.after"
    start_program
    type_text MIRL.PCX
    send Enter
    wait_for_text "Width    : 640"
    [ -e "$work/run/temp.raw" ] || fail "no temp.raw after the conversion"
}

# The program ended with status $1 ($2 says how), "temp.raw" deleted and
# the terminal settings as they were.
expect_ended() {
    wait_until '[ -s "$work/status" ]' 50 || fail "$2: the program did not end"
    [ "$(cat "$work/status")" = "$1" ] || fail "$2: exit status $(cat "$work/status"), expected $1"
    wait_until '[ -s "$work/stty.after" ]' 50 || fail "$2: no terminal settings after the run"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "$2: terminal settings changed"
    [ ! -e "$work/run/temp.raw" ] || fail "$2: temp.raw is still there"
    echo "ok: $2 ended the program with status $1, temp.raw deleted, terminal restored"
}

# 1. Ctrl-C at the setup screen.
start_with_picture
send C-c
expect_ended 130 "Ctrl-C at the setup screen"

# 2. A terminal too small to show the screen: Ctrl-C, and Esc.
for key in C-c Escape; do
    start_with_picture
    tm resize-window -t S -x 60 -y 20
    wait_for_text "Please enlarge the terminal to at least 80x25 (now 60x20)."
    send "$key"
    if [ "$key" = C-c ]; then
        expect_ended 130 "Ctrl-C in a too small terminal"
    else
        expect_ended 0 "Esc in a too small terminal"
    fi
done

# 3. Ctrl-C typed into the display window.
start_with_picture
send Enter # pattern width
send Enter # maximum elevation
send Enter # colours
send Enter # seed: the form is accepted
wait_for_text "Select Printer/Display"
plot_in_window 1 # 320x200
wait_for_finished_plot 0
xdotool windowfocus --sync "$window_id"
xdotool key ctrl+c
expect_ended 130 "Ctrl-C in the display window"

# 4. A crash signal: the terminal is given back and the run's temp.raw goes
# too (status 128 + SIGSEGV).
start_with_picture
kill -SEGV "$(program_pid)"
expect_ended 139 "SIGSEGV at the setup screen"

# 5. A paste of 20,000 characters into the picker, where every key it
# refuses buzzes for 50 ms: the terminal keeps the first few thousand (the
# rest are dropped), and Ctrl-C behind them still ends the program at once.
rm -f "$work/status" "$work/stty.before" "$work/stty.after"
start_program
send Enter # "*.PCX": the picker
wait_for_text "Directory of"
head -c 20000 /dev/zero | tr '\0' 'q' >"$work/paste.txt"
tm load-buffer -b paste "$work/paste.txt"
tm paste-buffer -b paste -t S
wait_for_text "Bad Key Pressed"
send C-c
expect_ended 130 "Ctrl-C behind a 20,000-character paste"
