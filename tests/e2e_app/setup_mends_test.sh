#!/usr/bin/env bash
# The setup screen as a user meets it after a few loads: the header rows show
# only the file now open; the prompts keep the setup screen's blue after the
# red import window; a plot started from the first field (PgDn, Enter) gets
# the defaults Enter through every field gives and draws that picture; a
# blank "Maximum colors" is refused before any device opens.
#
# Usage: setup_mends_test.sh MIRL RENDER_REFERENCE DISPLAY_PROBE MAKE_DEMO
source "$(dirname "$0")/lib.sh"

make_run_directory
# A 16000-sample-wide file whose maximum is 2550, and a small one (255).
{
    printf '\x80\x3e\x02\x00\x01\x00\xf6\x09'
    head -c 32000 /dev/zero
} >"$work/run/WIDE.RAW"
{
    printf '\x20\x00\x02\x00\x01\x00\xff\x00'
    head -c 64 /dev/zero
} >"$work/run/TINY.RAW"
{
    printf '\x20\x00\x02\x00\x01\x00\x00\x00' # maximum value 0
    head -c 64 /dev/zero
} >"$work/run/ZERO.RAW"
start_x_server
start_program

# ---- 1. The header rows ----
type_text WIDE.RAW
send Enter
wait_for_text "Width    : 16000"
wait_for_text "Max Value: 2550"
send Up # back to the file field
type_text TINY.RAW
send Enter
wait_for_text "Width    : 32 "
row() { screen_text | sed -n "${1}p"; }
for expected in "16:Width    : 32" "17:Length   : 2" "18:DataSize : 1" "19:Max Value: 255"; do
    line=$(row "${expected%%:*}")
    text=${expected#*:}
    [[ "$line" =~ ^.\ "$text"\ +.$ ]] || fail "row ${expected%%:*} shows \"$line\", not \"$text\""
done
echo "ok: the header rows show only the file now open"

# ---- 2. The prompts' colours after an import ----
# The background in force where a text first shows on the screen (the last
# 256-colour background set before it).
background_at() {
    tm capture-pane -e -p -t S | TEXT="$1" perl -0777 -ne \
        'my $i = index($_, $ENV{TEXT}); exit 1 if $i < 0;
         my @b = substr($_, 0, $i) =~ /48;5;(\d+)/g; print $b[-1] // "none"' ||
        fail "no \"$1\" on the screen"
}
send Up
type_text MIRL.PCX
send Enter # converted behind the red import window; field 2 is edited next
wait_for_text "Width    : 640"
paper=$(background_at "Maximum elevation")
prompt=$(background_at "Pattern width")
[ "$prompt" = "$paper" ] ||
    fail "the edited prompt has background $prompt, the setup screen $paper"
echo "ok: after the import the prompts are on the setup screen's own colour"

# ---- 3. A plot started from the first field ----
send Up
send Enter # MIRL.PCX again from temp.raw; pattern width and elevation still 0
wait_for_text "Pattern width (0-8000)    : 0"
send PageDown # past the depth fields to the last one
send Enter    # the form is accepted: the plot run
wait_for_text "Select Printer/Display"
pick_item 7 # VGA 256
wait_for_text "Select Resolution"
pick_item 2 # 640x400
wait_until window_shown 100 || fail "no display window"
mkdir -p "$work/reference"
cp "$work/run/MIRL.PCX" "$work/reference/"
# What Enter through every field gives: 640 / 8 = 80, 80 / 3 = 26.
(cd "$work/reference" && "$render_reference" MIRL.PCX 80 26 2 0 SVGA256 1 frame.ppm) ||
    fail "reference renderer failed"
expect_window_shows "$work/reference/frame.ppm" "the window does not show the picture of the field defaults"
send Space
wait_until '! window_shown' 50 || fail "the window stayed after the key"
wait_for_text "Pattern width (0-8000)    :    80"
wait_for_text "Maximum elevation (0-8000):    26"
echo "ok: the plot took the field defaults and drew their picture ($verdict)"

# A file the synthesis cannot plot (maximum value 0): refused before the
# device menu and any window, its message seen on the text screen until a
# key.
type_text ZERO.RAW
send Enter
wait_for_text "Max Value: 0 "
for _ in 1 2 3 4; do send Enter; done
wait_for_text "ERROR:  Max Value of elevation file must be 1 or more"
sleep 0.5
screen_text | grep -qF "Select Printer/Display" && fail "the device menu opened"
window_shown && fail "a window opened for a refused plot"
screen_text | grep -qF "ERROR:  Max Value of elevation file must be 1 or more" ||
    fail "the refusal did not stay until a key"
send Space
wait_for_text "Press <F1> to view documentation (HELP)"
echo "ok: a file that cannot be plotted is refused on the text screen, no window"

# A blank "Maximum colors" (moved past with PgDn) is refused by the plot run
# before any menu or window, and the user is back on that field with the
# message, as leaving the field would have done.
send PageDown # from the file field to the last one
send Up       # maximum colours
send DC       # its value erased
send PageDown # past its exit rule to the last field
send Enter
wait_for_text "Error, number must be between 2 and 256."
screen_text | grep -qF "Select Printer/Display" && fail "the device menu opened"
window_shown && fail "a window opened for a refused plot"
sleep 0.5
screen_text | grep -qF "Error, number must be between 2 and 256." ||
    fail "the refusal's message did not stay"
send 2 # typed into the field at fault
wait_for_text "Maximum colors (2-256)    : 2"
send Enter
send Enter # from the seed: the plot, which the file's maximum value refuses next
wait_for_text "ERROR:  Max Value of elevation file must be 1 or more"
send Space
wait_for_text "Press <F1> to view documentation (HELP)"
[ ! -e "$work/run/bgican.\$\$\$" ] || fail "a refused plot left bgican.\$\$\$"
echo "ok: a blank colour count is refused before any device opens"

end_program
