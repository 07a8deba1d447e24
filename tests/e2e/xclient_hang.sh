#!/usr/bin/env bash
# An X client that stops answering fails the script at once, with the logs, from the
# script itself and from a command substitution, and the line after it never runs.
# The X clients are replaced by ones that hang, so no X server is needed.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for client in xprop xdotool; do
    printf '#!/bin/sh\nexec sleep 300\n' >"$work/bin/$client"
    chmod +x "$work/bin/$client"
done
printf '#!/bin/sh\necho 42\n' >"$work/bin/xwininfo"
chmod +x "$work/bin/xwininfo"
lib=$(cd "$(dirname "$0")/../../scripts/lib" && pwd)

check() {
    local name=$1 body=$2 status=0
    PATH="$work/bin:$PATH" bash -c "set -euo pipefail
        xcSeconds=1
        . '$lib/xclient.sh'
        showTheLogs() { echo the-logs; }
        xcOnHang=showTheLogs
        [ \"\$(xwininfo)\" = 42 ] || { echo 'an answering client lost its output'; exit 3; }
        $body
        echo reached-the-next-line" >"$work/out" 2>&1 || status=$?
    if [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || grep -q reached-the-next-line "$work/out" ||
        ! grep -q "did not answer within 1 s: $name" "$work/out" || ! grep -q the-logs "$work/out"; then
        echo "FAIL: $name (exit $status):" >&2
        cat "$work/out" >&2
        exit 1
    fi
}

check xprop 'xprop -root _NET_SUPPORTING_WM_CHECK || true'
check xdotool 'window=$(xdotool search --name Tavimor || true); echo "$window"'
echo "xclient_hang: passed"
