#!/usr/bin/env bash
# Runs a test binary with Qt's X11 platform on a private Xvfb server of
# 1366 x 768 pixels (a common laptop screen) without a window manager, so the
# binary can read what the program hands to the X server. Exits 77, which
# CTest counts as skipped, where Xvfb, xprop or xwininfo is not installed.
#
#   bash tests/run_on_xvfb.sh build/tests/ui/test_desktop_x11 [gtest options]
set -euo pipefail

for tool in Xvfb xprop xwininfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (Debian packages xvfb, x11-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number to file descriptor 3.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if ! [ -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    echo "Xvfb did not start" >&2
    exit 1
fi

status=0
DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
