#!/usr/bin/env bash
# Runs a test binary in a mount namespace of its own whose /etc/resolv.conf
# names a single name server, 127.0.0.77, which the test itself plays: it
# listens there and never answers, as a DNS server that went away. Needs
# root and unshare (util-linux); exits 77, which CTest counts as skipped,
# without them.
#
#   bash tests/toolkit/run_with_silent_name_server.sh build/tests/toolkit/test_event_tone \
#       --gtest_filter='SilentNameServer.*'
set -euo pipefail

if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "SKIP: a private resolv.conf needs root and unshare"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Two seconds per try, one try: the lookup gives up after a few seconds
# instead of the usual fifteen, which is all the test needs to see a stall.
printf 'nameserver 127.0.0.77\noptions timeout:2 attempts:1\n' >"$work/resolv.conf"

status=0
KELMORA_SILENT_NAME_SERVER=127.0.0.77 unshare --mount --propagation private \
    sh -c 'mount --bind "$0" /etc/resolv.conf && exec "$@"' "$work/resolv.conf" "$@" || status=$?
exit "$status"
