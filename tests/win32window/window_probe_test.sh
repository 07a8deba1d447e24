#!/usr/bin/env bash
# The Windows window under Wine on an X server of its own: every control's place, the
# captions' code page 936 bytes, the picture box's 70 x 54 client area, the focus cycle
# with Tab and Shift+Tab, and Esc closing the window, compared line by line. Wine runs
# in a prefix of this run's own, its server on this run's display.
#   window_probe_test.sh <win32 build dir> <window_probe.exe> <expected>
#   window_probe_test.sh --on-display <win32 build dir> <window_probe.exe>   (inside xvfb-run)
set -euo pipefail
if [ "$1" = --on-display ]; then
  build=$2 probe=$3
  work=$(mktemp -d "$build/tests/win32window/probe.XXXXXX")
  # shellcheck source=scripts/lib/wineprivate.sh
  source "$(dirname "$0")/../../scripts/lib/wineprivate.sh"
  trap 'wpStop; rm -rf "$work"' EXIT
  wpMake "$build" "$work"
  wpStart
  wine "$probe"
  exit
fi
build=$(cd "$1" && pwd) probe=$2 expected=$3
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$build" "$probe" | tr -d '\r' >"$actual"
diff -u "$expected" "$actual"
