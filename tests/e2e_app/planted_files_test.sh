#!/usr/bin/env bash
# Files planted where the program reads and writes its own: a named pipe as
# mirl.vid (the program starts, with its default colours), /dev/zero as
# mirl.doc (F1 refuses it), a hard link as temp.raw (the import replaces it
# and leaves the linked file alone), a named pipe as temp.raw (the import
# fails with its usual message). Nothing waits on a pipe that nobody feeds.
#
# Usage: planted_files_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
rm "$work/run/mirl.vid" "$work/run/mirl.doc"
mkfifo "$work/run/mirl.vid"
ln -s /dev/zero "$work/run/mirl.doc"
printf 'precious' >"$work/victim"
ln "$work/victim" "$work/run/temp.raw"

start_program # waits for the setup screen: a blocked open never gets there
echo "ok: a pipe as mirl.vid does not hold the start"

send F1
wait_for_text "Unable to view mirl.doc: not a file." 5
wait_for_text "File to plot" 1
echo "ok: /dev/zero as mirl.doc is refused with a message"

type_text RIPPLES.PCX
send Enter
wait_for_text "Width    : " 20
[ "$(cat "$work/victim")" = precious ] || fail "the import wrote through the hard link"
[ "$(stat -c %h "$work/victim")" = 1 ] || fail "temp.raw is still the victim's link"
[ "$(head -c 2 "$work/run/temp.raw" | od -An -tu2 | tr -d ' ')" -gt 0 ] ||
    fail "temp.raw holds no elevation header"
echo "ok: a hard link as temp.raw is replaced, the linked file kept"

rm "$work/run/temp.raw"
mkfifo "$work/run/temp.raw"
send Up
send End
for ((i = 0; i < 11; i++)); do send BSpace; done
type_text MIRL.PCX
send Enter
wait_for_text "ERROR:  unable to open MIRL.PCX (or create temp file)" 10
[ -p "$work/run/temp.raw" ] || fail "the pipe planted as temp.raw was replaced"
echo "ok: a pipe as temp.raw fails the import with its usual message"
rm "$work/run/temp.raw"
send Escape
wait_for_text_gone "ERROR:  unable to open MIRL.PCX (or create temp file)"
end_program
