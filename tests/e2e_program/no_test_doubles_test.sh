#!/usr/bin/env bash
# The shipped program links none of the tests' doubles: no headless console,
# no injected DOS failures or fixed date, no graphics call log. A test
# program that links them shows that the symbols looked for are the right
# ones.
#
# Usage: no_test_doubles_test.sh MIRL TEST_PROGRAM
set -euo pipefail
mirl=$1
test_program=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

doubles='headless::|HeadlessBackend|dos::injectFault|dos::setTestDate|takeInjectedFault|graphicsCallLog|GraphicsCall\b'

linked=$(nm -C "$test_program") || fail "nm cannot read $test_program"
grep -qE "$doubles" <<<"$linked" ||
    fail "the test program shows none of the doubles: the check looks for the wrong names"
symbols=$(nm -C "$mirl") || fail "nm cannot read $mirl"
[ -n "$symbols" ] || fail "no symbols in $mirl"
if found=$(grep -E "$doubles" <<<"$symbols"); then
    fail "the program carries test doubles:"$'\n'"$found"
fi
echo "ok: no headless console, no fault injection, no call log in the program"
