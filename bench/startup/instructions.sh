#!/usr/bin/env bash
# Where start-up's work goes, counted in instructions (callgrind), which a loaded machine
# does not blur the way it blurs run.sh's milliseconds. Runs tavimor and
# bench_minimal_window once each under callgrind on a fresh Xvfb, each closed by
# bench_startup_watch once painted, and prints the inclusive counts of the phases.
#   bench/startup/instructions.sh <build-dir>
# --fair-sched=yes matters: without it the font lookup's thread can starve the main
# thread under valgrind and the window never maps.
set -euo pipefail

build=${1:?usage: $0 <build-dir>}
tavimor=$build/app/tavimor
minimal=$build/bench/startup/bench_minimal_window
watch=$build/bench/startup/bench_startup_watch
for program in "$tavimor" "$minimal" "$watch"; do
  [ -x "$program" ] || { echo "missing $program" >&2; exit 2; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
xvfbPid=""
cleanup() {
  if [ -n "$xvfbPid" ]; then kill "$xvfbPid" 2>/dev/null || true; wait "$xvfbPid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfbPid=$!
for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
grep -q '[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
mkdir -p "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb BENCH_GIVE_UP_SECONDS=300
unset BROWSER

phases='PROGRAM TOTALS|:main \[|start_thread \[|_dl_relocate_object \[|QApplication::QApplication\(int|'
phases+='MainWindow::MainWindow\(\) \[|fittingFont|populateFontDatabase\(\) \[|'
phases+='FcInitLoadConfigAndFonts \[|FT_Load_Glyph \[|QCoreApplication::exec\(\) \[|onClockTick\(MainWindow&\) \['
for program in "$tavimor" "$minimal"; do
  out=$work/$(basename "$program").callgrind
  "$watch" valgrind -q --tool=callgrind --fair-sched=yes --callgrind-out-file="$out" "$program" \
    >"$work/watch.txt" 2>"$work/valgrind.txt" || true
  read -r mapped painted _ <"$work/watch.txt" || true
  echo "== $(basename "$program") (under callgrind: mapped ${mapped:-?} us, painted ${painted:-?} us)"
  [ -s "$out" ] || { echo "no profile" >&2; cat "$work/valgrind.txt" >&2; exit 1; }
  [ -z "${KEEP_PROFILES:-}" ] || cp "$out" "$KEEP_PROFILES/"
  callgrind_annotate --inclusive=yes "$out" 2>/dev/null | grep -E "^ *[0-9,]+ \([ 0-9.]+%\)  ([^ ]+:[^ ]|PROGRAM)" | grep -E "$phases" |
    sed -E 's/ \[[^]]*\]$//' | cut -c1-110
done
