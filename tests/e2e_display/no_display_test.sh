#!/usr/bin/env bash
# Without a display server that answers, initgraph finds no graphics
# hardware: the probe reports -2 with its text and opens nothing. That holds
# when no server is named, when DISPLAY or WAYLAND_DISPLAY names one that
# nobody serves (no fall-back on an invisible offscreen window), and when
# the server named accepts the connection and never answers (given up on
# after its time, about 2 s; before, the start-up hung for good).
#
# Usage: no_display_test.sh PATH/TO/display_probe
source "$(dirname "$0")/../support/e2e.sh"

probe=$1
e2e_setup nodisplay
work=$E2E_DIR
mute_pid=""
e2e_before_cleanup() { [ -z "$mute_pid" ] || kill "$mute_pid" 2>/dev/null; }
suppress_sdl_dbus_leak

# A display number no X server here uses.
absent=59999
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent - 1)); done

check() { # what, then the environment's assignments
    local what=$1 status=0 output
    shift
    rm -f "$work/ready"
    output=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" \
        "$probe" show 6 1 pattern "$work" 2>"$work/err") || status=$?
    if [ "$status" -ne 3 ] || [ "$output" != "initgraph -2 Graphics hardware not detected" ]; then
        echo "FAIL: $what: status $status, output '$output', errors: $(cat "$work/err")" >&2
        exit 1
    fi
    if [ -e "$work/ready" ]; then
        echo "FAIL: $what: the probe drew without a display" >&2
        exit 1
    fi
    echo "ok: $what: initgraph -2 Graphics hardware not detected"
}

check "no display server named"
check "DISPLAY=:$absent, nobody there" DISPLAY=":$absent"
check "WAYLAND_DISPLAY naming nothing" WAYLAND_DISPLAY=mirl-no-such-wayland-display

# A server that accepts every connection (the kernel does, into the
# listening socket's backlog) and never says a word, in the abstract
# namespace where X clients look first.
# The abstract namespace is the machine's, shared with every other run: the
# server takes the first free number below the absent one and names it.
perl -MIO::Socket::UNIX -e '
    my $server;
    for (my $n = $ARGV[0]; $n > $ARGV[0] - 1000 && !$server; --$n) {
        next if -e "/tmp/.X11-unix/X$n";
        $server = IO::Socket::UNIX->new(Type => SOCK_STREAM(),
                                        Local => "\0/tmp/.X11-unix/X$n", Listen => 16)
            and $ARGV[2] = $n;
    }
    $server or die "no socket: $!";
    open(my $ready, ">", "$ARGV[1].new") or die "no ready file: $!";
    print $ready "$ARGV[2]\n";
    close($ready);
    rename("$ARGV[1].new", $ARGV[1]);
    sleep 600;' "$((absent - 1))" "$work/listening" "" &
mute_pid=$!
wait_until '[ -e "$work/listening" ]' 100 || { echo "FAIL: the mute server did not start" >&2; exit 1; }
mute=$(cat "$work/listening")
check "DISPLAY=:$mute, a server that never answers" DISPLAY=":$mute"
