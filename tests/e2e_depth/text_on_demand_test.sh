#!/usr/bin/env bash
# FreeType, HarfBuzz and fontconfig are loaded only for text: the program
# does not name them among its libraries, a model's plot does not load
# them, and a map of text does (the same look at the loader's log sees
# them then).
#
# Usage: text_on_demand_test.sh MIRL MAKE_MODELS
source "$(dirname "$0")/../support/e2e.sh"
mirl=$1
make_models=$2
e2e_setup depth-text
cd "$E2E_DIR"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
text_libraries='libfreetype|libharfbuzz|libfontconfig'

needed=$(readelf -d "$mirl" | awk '/\(NEEDED\)/ {print $NF}') || fail "readelf cannot read $mirl"
grep -q 'libc\.so' <<<"$needed" || fail "no libc among the needed libraries: $needed"
if grep -Eq "$text_libraries" <<<"$needed"; then fail "the program needs text libraries at start: $needed"; fi

"$make_models" . || fail "make_models failed"
LD_DEBUG=files "$mirl" plot torus.stl -o torus.png 2>plot.log || fail "the model's plot failed"
grep -q 'calling init' plot.log || fail "the loader's log says nothing"
if grep -Eq "calling init: .*($text_libraries)" plot.log; then fail "a model's plot loaded text libraries"; fi
LD_DEBUG=files "$mirl" depth --text Mirl -o text.png 2>text.log || fail "the text's map failed"
for library in libfreetype libharfbuzz libfontconfig; do
    grep -q "calling init: .*$library" text.log || fail "a map of text did not load $library"
done
echo "ok: the text libraries are loaded for text alone"
