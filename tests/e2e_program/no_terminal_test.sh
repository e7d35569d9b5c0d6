#!/usr/bin/env bash
# Without a terminal on standard input or standard output the program says
# on standard error, in one line, that it needs one, and fails; it writes
# nothing on standard output and leaves no files behind.
#
# Usage: no_terminal_test.sh MIRL
set -euo pipefail
mirl=$(realpath "$1")
work=$(mktemp -d /tmp/mirl-e2e-no-terminal.XXXXXX)
trap 'rm -rf "$work"' EXIT
expected="mirl: needs an interactive terminal of at least 80x25"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs the program with the redirections named in $1 and checks the outcome.
check() {
    local how=$1 status=0
    rm -f "$work/out" "$work/err"
    (cd "$work" && eval "timeout 10 \"$mirl\" $how 2>\"$work/err\"") || status=$?
    [ "$status" -ne 0 ] || fail "$how: exit status 0"
    [ "$status" -ne 124 ] || fail "$how: still running after 10 s"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$how: standard error says '$(cat "$work/err")'"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$how: not one line on standard error"
    if [ -e "$work/out" ]; then [ ! -s "$work/out" ] || fail "$how: wrote on standard output"; fi
    [ -z "$(ls "$work" | grep -v -e '^out$' -e '^err$')" ] || fail "$how: left files: $(ls "$work")"
    echo "ok: $how: exit status $status, one line on standard error"
}

check "</dev/null >\"$work/out\""
check "</dev/null"
