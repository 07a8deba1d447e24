#!/usr/bin/env bash
# The Windows window under Wine on an X server of its own, its probe's lines compared
# with an expected file. Wine runs in a prefix of this run's own, its server on this
# run's display.
#   all     every control's place, the captions' code page 936 bytes, the picture box's
#           70 x 54 client area, the focus cycle with Tab and Shift+Tab, Esc closing it
#   scaled  the window at 144 dots per inch (150 %), reached both ways: started on a
#           screen of that resolution (the prefix's LogPixels), and started at 96 then
#           told by WM_DPICHANGED that it is now on a monitor of 144; both must give
#           the same places, sizes and font
#   window_probe_test.sh <win32 build dir> <window_probe.exe> <expected> [all|scaled]
# WINDOW_PROBE_SECONDS (default 120) bounds the whole run.
#   window_probe_test.sh --on-display <win32 build dir> <window_probe.exe> all|scaled   (inside xvfb-run)
set -euo pipefail
if [ "$1" = --on-display ]; then
  build=$2 probe=$3 check=$4
  work=$(mktemp -d "$build/tests/win32window/probe.XXXXXX")
  # shellcheck source=scripts/lib/wineprivate.sh
  source "$(dirname "$0")/../../scripts/lib/wineprivate.sh"
  trap 'wpStop; rm -rf "$work"' EXIT
  wpMake "$build" "$work"
  wpStart
  if [ "$check" = all ]; then
    wine "$probe"
    exit
  fi
  echo "== moved from 96 to 144"
  wine "$probe" moved 144
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  echo "== started at 144"
  wine "$probe" places
  exit
fi
build=$(cd "$1" && pwd) probe=$2 expected=$3 check=${4:-all}
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
timeout "${WINDOW_PROBE_SECONDS:-120}" xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$build" "$probe" "$check" | tr -d '\r' >"$actual"
diff -u "$expected" "$actual"
