#!/usr/bin/env bash
# A file name with an accented letter pasted into the file field: the
# letter is one the system's character set has (é), so it is kept as typed
# (upper-cased to É as the field does) and the load finds carte_é.png as the
# directory picker does; the picker lists the same name.
#
# Usage: accented_name_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
pgmramp -diag 40 24 | pamtopng >"$work/run/carte_é.png" || fail "netpbm could not make the PNG"
start_program

# Pasted, as the user did: the whole name arrives at once.
tm set-buffer -b name "carte_é.png"
tm paste-buffer -b name -t S
wait_for_text "File to plot              : CARTE_É.PNG"
send Enter
wait_for_text "Width    : 40"
screen_text | grep -qF "unable to open" && fail "the pasted name was not found"
echo "ok: the pasted accented name is kept and loaded"

send Up
type_text "*.PNG"
send Enter
wait_for_text "CARTE_É.PNG"
echo "ok: the picker lists it under the same name"
send Escape
wait_for_text "File to plot              : *.PNG"
end_program
