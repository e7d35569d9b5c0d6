#!/usr/bin/env bash
# libSDL2 is loaded only when a window opens: the program does not name it
# among its libraries, and neither `mirl plot` nor `mirl --version` loads
# it. The display probe, opening a window on SDL's dummy video driver, shows
# that the same look at the loader's log sees libSDL2 when it is loaded.
#
# Usage: sdl_on_demand_test.sh MIRL DISPLAY_PROBE
set -euo pipefail
mirl=$1
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-sdl-on-demand.XXXXXX")
probe_pid=""
cleanup() {
    if [ -n "$probe_pid" ]; then kill "$probe_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

needed=$(readelf -d "$mirl" | awk '/\(NEEDED\)/ {print $NF}') || fail "readelf cannot read $mirl"
grep -q 'libc\.so' <<<"$needed" || fail "no libc among the needed libraries: $needed"
if grep -qi 'libSDL' <<<"$needed"; then fail "the program needs libSDL2 at start: $needed"; fi

# A small depth map, plotted to a PNG, with the loader telling of every
# library it loads (on standard error).
cd "$work"
pgmramp -ellipse 96 64 | pamtopng >map.png
LD_DEBUG=libs "$mirl" plot map.png --seed 7 -o plot.png 2>plot.log ||
    fail "mirl plot failed: $(grep -v '^ *[0-9]*:' plot.log)"
[ -s plot.png ] || fail "mirl plot wrote no picture"
grep -q 'libpng16' plot.log || fail "the loader's log names no libpng: LD_DEBUG not in force"
if grep -q 'libSDL2' plot.log; then fail "mirl plot loaded libSDL2"; fi
LD_DEBUG=libs "$mirl" --version >/dev/null 2>version.log || fail "mirl --version failed"
if grep -q 'libSDL2' version.log; then fail "mirl --version loaded libSDL2"; fi

# The window opens (SDL's dummy video driver needs no server): now it is there.
mkdir probe
SDL_VIDEODRIVER=dummy LD_DEBUG=libs "$probe" show 6 1 pattern "$work/probe" >probe.out \
    2>probe.log &
probe_pid=$!
for _ in $(seq 200); do
    [ -e probe/ready ] || ! kill -0 "$probe_pid" 2>/dev/null && break
    sleep 0.05
done
[ -e probe/ready ] || fail "the probe's window did not open: $(cat probe.out)"
grep -q 'libSDL2' "/proc/$probe_pid/maps" || fail "the open window's process maps no libSDL2"
grep -q 'calling init: .*libSDL2' probe.log || fail "the loader's log misses libSDL2 the probe loaded"
echo "ok: libSDL2 not needed at start, not loaded by mirl plot, loaded by a window"
