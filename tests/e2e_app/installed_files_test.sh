#!/usr/bin/env bash
# The installed program: `cmake --install` puts the program, the manual, the
# colour scheme and the demo files in place; started in a folder that holds
# neither mirl.doc nor mirl.vid, it takes the installed ones (no "Could not
# find" message, F1 shows the manual).
#
# Usage: installed_files_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

build_dir=$(dirname "$mirl")
cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" ||
    fail "cmake --install failed: $(cat "$work/install.log")"
for file in bin/mirl share/man/man1/mirl.1 share/mirl/mirl.doc share/mirl/mirl.vid share/mirl/MIRL.PCX share/mirl/HEMI.RAW; do
    [ -e "$work/prefix/$file" ] || fail "$file was not installed"
done
echo "ok: program, manual, colour scheme and demo files installed"

mirl="$work/prefix/bin/mirl"
mkdir -p "$work/run"
start_program
# The colour scheme is read before the setup screen is drawn.
grep -qF "Could not find" "$(session_output)" && fail "the installed mirl.vid was not taken"
send F1
wait_for_text "User's manual"
send Escape
wait_for_text "Press <F1> to view documentation (HELP)"
echo "ok: the installed colour scheme and manual were found"
end_program
