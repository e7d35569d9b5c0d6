#!/usr/bin/env bash
# The program proper (app, engine, depth, devices, tui, forms, browse) sees the
# platform only through its public headers: console.h, graphics.h,
# png_picture.h, printer_pages.h, dos/dos_files.h and start/platform_start.h. Any other platform header
# included there fails. The check is first shown to catch a planted include
# in a small tree of its own, then run on the sources.
#
# Usage: platform_headers_test.sh SOURCE_DIR
set -euo pipefail
sources=$(realpath "$1")
work=$(mktemp -d /tmp/mirl-seam.XXXXXX)
trap 'rm -rf "$work"' EXIT
folders=(app engine depth devices tui forms browse)
allowed='^platform/(console\.h|graphics\.h|png_picture\.h|printer_pages\.h|dos/dos_files\.h|start/platform_start\.h)$'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints "file: header" for every platform header the folders below $1
# include that is not a public one.
crossings() {
    local folder file header
    for folder in "${folders[@]}"; do
        [ -d "$1/$folder" ] || continue
        while IFS= read -r -d '' file; do
            while IFS= read -r header; do
                grep -Eq "$allowed" <<<"$header" || echo "${file#"$1"/}: $header"
            done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](platform\/[^">]*)[">].*/\1/p' "$file")
        done < <(find "$1/$folder" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
    done
}

# The planted tree: one crossing in each way of writing it, and the public
# headers, which pass.
mkdir -p "$work/src/devices" "$work/src/tui/deeper" "$work/src/platform/printers"
printf '#include "platform/console.h"\n#include "platform/graphics.h"\n#include "platform/dos/dos_files.h"\n#include "platform/start/platform_start.h"\n' \
    >"$work/src/devices/fine.cpp"
printf '#include "devices/fine.h"\n#include "platform/printers/printer_driver.h"\n' >"$work/src/devices/table.cpp"
printf '  #  include <platform/graphics/display_window.h>\n' >"$work/src/tui/deeper/window.h"
printf '#include "platform/printers/paper.h"\n' >"$work/src/platform/printers/own.cpp"
found=$(crossings "$work/src" | sort)
expected=$'devices/table.cpp: platform/printers/printer_driver.h\ntui/deeper/window.h: platform/graphics/display_window.h'
[ "$found" = "$expected" ] || fail "the check finds in the planted tree:"$'\n'"$found"

found=$(crossings "$sources")
[ -z "$found" ] || fail "the program proper includes platform internals:"$'\n'"$found"
echo "ok: ${folders[*]} include only the platform's public headers"
