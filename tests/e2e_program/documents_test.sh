#!/usr/bin/env bash
# The documents match the program: every option its help names (mirl plot's
# and mirl reveal's, long names too) is in the man page; the man page's
# synopsis of reveal has all of reveal's options; the manual the setup
# screen shows on F1 tells what the setup screen reaches (mirl [OPTIONS])
# and points to the commands beyond it.
# Usage: documents_test.sh MIRL SOURCE_DIR
set -euo pipefail
mirl=$1
data=$2/data
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
page=$(MANWIDTH=200 man -l "$data/mirl.1" 2>/dev/null | col -b)
[ -n "$page" ] || fail "man cannot render mirl.1"

for command in plot reveal; do
    options=$("$mirl" "$command" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u)
    [ -n "$options" ] || fail "mirl $command --help names no option"
    for option in $options; do
        grep -qF -- "$option" <<<"$page" || fail "the man page lacks $option of mirl $command"
    done
done
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$page" | grep 'mirl reveal')
for option in $("$mirl" reveal --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p' | grep -v -- --help); do
    grep -qF -- "$option" <<<"$synopsis" || fail "the synopsis of reveal lacks $option: $synopsis"
done
echo "ok: the man page names every option of the help"

# The manual is a DOS text file: every line ends in CR LF.
bare=$(grep -c -v $'\r$' "$data/mirl.doc" || true)
[ "$bare" = 0 ] || fail "mirl.doc has $bare lines without a DOS line end"
manual=$(tr -d '\r' <"$data/mirl.doc")
for text in "mirl [OPTIONS]" "mirl plot" "mirl reveal" "mirl animate" "mirl depth" \
    "--algorithm" "--texture" "--size" "--landscape"; do
    grep -qF -- "$text" <<<"$manual" || fail "the manual does not mention $text"
done
echo "ok: the manual tells what the setup screen reaches and the commands beyond it"
