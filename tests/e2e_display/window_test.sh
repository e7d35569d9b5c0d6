#!/usr/bin/env bash
# The display window on an X server of its own (Xvfb, 1280x1024): the probe
# opens a display mode, draws, and waits for keys. The test finds the window
# by its title, takes a screenshot of it and checks that it is the probe's
# frame enlarged by the expected whole factor, colour for colour through the
# mode's palette; then it types keys into the window and checks that the
# probe read them, as KeyCodes, through its key calls; and that the window
# goes when the probe closes the mode.
#
# The screenshot is taken of the root window and cut to the window's place:
# SDL picks a DirectColor visual for its windows where the server has one,
# and xwdtopnm misreads 32-bit DirectColor dumps, while the root window's
# TrueColor dump converts faithfully.
#
# Usage: window_test.sh PATH/TO/display_probe
source "$(dirname "$0")/../support/e2e.sh"

probe=$1
e2e_setup display
work=$E2E_DIR
probe_pid=""

# The probe still running when the test ends goes first.
e2e_before_cleanup() {
    if [ -n "$probe_pid" ]; then kill "$probe_pid" 2>/dev/null || true; fi
}

start_x_server

window_id=""

# Starts the probe on driver $1 mode $2 with picture $3 in directory $4 and
# waits for its window.
start_probe() {
    local dir=$4
    mkdir -p "$dir"
    "$probe" show "$1" "$2" "$3" "$dir" >"$dir/out" 2>"$dir/err" &
    probe_pid=$!
    wait_until '[ -e "$dir/ready" ] || ! kill -0 "$probe_pid" 2>/dev/null' 200 ||
        fail "probe $1/$2 did not get ready"
    [ -e "$dir/ready" ] || fail "probe $1/$2 ended early: $(cat "$dir/out" "$dir/err")"
    window_id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Mirl Depthmaker$' | head -n1)
    [ -n "$window_id" ] || fail "no window titled Mirl Depthmaker"
}

# The window as it shows now, cut out of a screenshot of the whole screen.
screenshot() {
    local geometry x y width height
    geometry=$(xwininfo -id "$window_id")
    x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
    y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
    width=$(awk '/^ *Width:/ {print $NF}' <<<"$geometry")
    height=$(awk '/^ *Height:/ {print $NF}' <<<"$geometry")
    xwd -root -silent | xwdtopnm 2>/dev/null | pamdepth 255 |
        pamcut -left "$x" -top "$y" -width "$width" -height "$height" >"$1"
}

# Checks that the window shows the frame at scale $2 (directory $1). The
# picture may take a moment to reach the screen: try for a few seconds.
check_picture() {
    local dir=$1 scale=$2 tries=50 verdict=""
    while [ "$tries" -gt 0 ]; do
        screenshot "$dir/shot.ppm"
        if verdict=$("$probe" compare "$dir/shot.ppm" "$dir/frame.ppm"); then break; fi
        tries=$((tries - 1))
        sleep 0.1
    done
    [ "$tries" -gt 0 ] || fail "window of $dir does not show the frame: $verdict"
    [ "${verdict%%,*}" = "scale $scale" ] || fail "window of $dir: $verdict, expected scale $scale"
    echo "ok: $(basename "$dir") shows its frame ($verdict)"
}

# Types keys into the window as a keyboard would: the window gets the input
# focus, then the keys go through the XTEST extension. (Key events sent to
# the window with XSendEvent, xdotool key --window, are now and then dropped
# by SDL's X11 event handling.)
type_keys() {
    xdotool windowfocus --sync "$window_id"
    xdotool key --delay 20 "$@"
}

# Esc closes the window as soon as it is read; finish_probe sees whether the
# probe ended.
press_escape() {
    type_keys Escape
}

# Waits for the probe to end and checks its exit status $1.
finish_probe() {
    local status=0
    wait_until '! kill -0 "$probe_pid" 2>/dev/null' 100 || fail "probe did not end after Esc"
    wait "$probe_pid" || status=$?
    probe_pid=""
    [ "$status" -eq "$1" ] || fail "probe ended with $status, expected $1"
}

# 1. 256 colours, 640x400 (the plot run's example): shown at its own size on
#    this screen; keys typed into the window arrive in order as KeyCodes.
start_probe 6 1 pattern "$work/vga640"
check_picture "$work/vga640" 1
type_keys a shift+b Return Up F1 ctrl+s alt+x Tab shift+Tab
press_escape
finish_probe 0
expected=$'97\n66\n13\n-72\n-59\n19\n-45\n9\n-15\n27'
actual=$(cat "$work/vga640/keys")
[ "$actual" = "$expected" ] || fail "keys read: $(tr '\n' ' ' <<<"$actual"), expected $(tr '\n' ' ' <<<"$expected")"
echo "ok: keys typed into the window were read"
[ -z "$(xdotool search --name '^Mirl Depthmaker$' 2>/dev/null)" ] || fail "window still there after closegraph"
echo "ok: the window went with closegraph"

# 2. 16 colours, 320x200: enlarged three times (1152x921 is 9/10 of the screen).
start_probe 8 0 pattern "$work/ega320"
check_picture "$work/ega320" 3
press_escape
finish_probe 0

# 3. Hercules, 720x348, black and white.
start_probe 7 0 pattern "$work/herc"
check_picture "$work/herc" 1
press_escape
finish_probe 0

# 4. A stereogram plotted by the engine's plotStereogram (16 colours of the
#    256-colour palette, 320x200, so enlarged three times).
if [ "$("$probe" features)" = "engine" ]; then
    start_probe 6 0 stereogram "$work/stereo"
    check_picture "$work/stereo" 3
    press_escape
    finish_probe 0
else
    echo "note: probe built without the engine, no stereogram plotted"
fi

echo "all display window checks passed"
