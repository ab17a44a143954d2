#!/usr/bin/env bash
# Checks that the given test binaries of the widget-free libraries (core,
# search, details) load neither Qt Widgets nor Qt Gui, directly or through
# another library: what these libraries promise, their tests then keep.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 BINARY..." >&2; exit 2; }
failed=0
for binary in "$@"; do
    if ! libraries=$(ldd "$binary"); then
        echo "FAILED: ldd $binary" >&2
        failed=1
        continue
    fi
    if grep -E 'libQt6(Widgets|Gui)\.so' <<<"$libraries"; then
        echo "FAILED: $(basename "$binary") links widgets" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "$# binaries, none links Qt Widgets or Qt Gui"
exit "$failed"
