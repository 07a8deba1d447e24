#!/bin/sh
# The Windows window under Wine on an X server of its own: every control's place, the
# captions' code page 936 bytes, the picture box's 70 x 54 client area, the focus cycle
# with Tab and Shift+Tab, and Esc closing the window, compared line by line.
#   window_probe_test.sh <wine-run.sh> <window_probe.exe> <expected>
set -eu
wineRun=$1 probe=$2 expected=$3
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$wineRun" "$probe" | tr -d '\r' >"$actual"
diff -u "$expected" "$actual"
