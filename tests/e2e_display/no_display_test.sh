#!/usr/bin/env bash
# Without a display server initgraph finds no graphics hardware: the probe
# reports -2 with its text and opens nothing.
#
# Usage: no_display_test.sh PATH/TO/display_probe
set -euo pipefail

probe=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/mirl-nodisplay.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
    "$probe" show 6 1 pattern "$work" 2>"$work/err") || status=$?
if [ "$status" -ne 3 ] || [ "$output" != "initgraph -2 Graphics hardware not detected" ]; then
    echo "FAIL: status $status, output '$output', errors: $(cat "$work/err")" >&2
    exit 1
fi
if [ -e "$work/ready" ]; then
    echo "FAIL: the probe drew without a display" >&2
    exit 1
fi
echo "ok: no display server: initgraph -2 Graphics hardware not detected"
