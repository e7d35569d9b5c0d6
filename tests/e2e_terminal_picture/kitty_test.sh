#!/usr/bin/env bash
# The picture in a real kitty under Xvfb (kitty graphics, its frames
# compressed), then in tmux with passthrough inside kitty: the 320x200 mode
# shows, twice enlarged, exactly what the engine draws, at the window's
# top-left; a key brings the setup screen back and Esc ends the program
# with the terminal as it was. Ended by SIGTERM inside tmux, the program
# takes the picture out of kitty all the same.
#
# Usage: kitty_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO PTY_RELAY
source "$(dirname "$0")/lib.sh"

command -v kitty >/dev/null || fail "kitty is not installed (scripts/setup.sh installs it)"
make_run_directory
start_x_server
reference 2 SVGA256 0 "$work/reference/vga320.ppm"
socket="$E2E_NAME-outer"
E2E_SERVERS+=("$socket")
printf 'set -g allow-passthrough on\nset -g status off\n' >"$work/tmux.conf"

# The process of program $2 among the descendants of process $1.
descendant_running() {
    local child
    for child in $(ps -o pid= --ppid "$1"); do
        if [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$2" ]; then
            echo "$child"
            return 0
        fi
        descendant_running "$child" "$2" && return 0
    done
    return 1
}

# Whether the window at ($left, $top) no longer shows the picture.
picture_gone() {
    shoot 640 400 "$left" "$top"
    ! "$display_probe" compare "$work/shot.ppm" "$work/reference/vga320.ppm" 0 >/dev/null 2>&1
}

# One run in kitty of the command $1 ($2 says what it is). With $3, the
# signal that ends the program (run in tmux) while the picture shows,
# instead of a key and Esc: the picture must go from the terminal all the
# same.
plot_in_kitty() {
    rm -f "$work/status" "$work/stty.before" "$work/stty.after" "$work/run/temp.raw"
    write_run_script 0
    # kitty draws through OpenGL; Xvfb has none but Mesa's software one.
    LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no \
        -o initial_window_width=800 -o initial_window_height=600 -o window_padding_width=0 \
        -o placement_strategy=top-left --title mirl-terminal $1 >"$work/terminal.log" 2>&1 &
    terminal_pid=$!
    wait_until 'xwininfo -name mirl-terminal >/dev/null 2>&1' 600 || fail "kitty did not start: $(tail -n 3 "$work/terminal.log")"
    local geometry left top verdict
    geometry=$(xwininfo -name mirl-terminal)
    left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
    top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
    focus_terminal

    load_and_accept MIRL.PCX
    pick_vga256 1
    verdict=$(wait_for_picture "$work/reference/vga320.ppm" 640 400 "$left" "$top" 0) || exit 1
    echo "ok: $2 shows VGA 256 320x200 exactly: $verdict"
    screen_sent | grep -qaF 'f=100' || screen_sent | grep -qaF 'o=z' ||
        fail "the frames were not sent compressed"
    if [ -n "${3:-}" ]; then
        local program=""
        # Under tmux's server, which no terminal started.
        local pane
        for pane in $(tmux -L "$socket" list-panes -a -F '#{pane_pid}'); do
            program=$(descendant_running "$pane" "$mirl") && break
        done
        [ -n "$program" ] || fail "no program running"
        kill "-$3" "$program"
        wait_until '[ -s "$work/status" ]' 100 || fail "the program did not end at SIG$3"
        wait_until picture_gone 100 || fail "the picture stayed in the terminal after SIG$3"
        echo "ok: ended by SIG$3, $2 no longer shows the picture"
        kill "$terminal_pid"
        wait_until '! xwininfo -name mirl-terminal >/dev/null 2>&1' 50 || fail "kitty stayed"
        return 0
    fi
    mark_screen
    key space
    wait_for_screen "Press <F1>"
    echo "ok: a key brought the setup screen back"
    end_program
    echo "ok: Esc ended the program, terminal settings restored"
    kill "$terminal_pid"
    wait_until '! xwininfo -name mirl-terminal >/dev/null 2>&1' 50 || fail "kitty stayed"
}

plot_in_kitty "bash $work/run.sh" kitty
plot_in_kitty "tmux -L $socket -f $work/tmux.conf new-session bash $work/run.sh" \
    "tmux with passthrough in kitty"
plot_in_kitty "tmux -L $socket -f $work/tmux.conf new-session bash $work/run.sh" \
    "tmux with passthrough in kitty" TERM
