#!/usr/bin/env bash
# Whole-process start-up of tavimor against bench_minimal_window, the least Qt Widgets
# program that shows a window of the same client size, measured alike in one run on one
# X server (Xvfb, no window manager):
#   time   from fork and exec to the window's first paint (its centre pixel no longer the
#          root's colour), and to its mapping; median of RUNS runs each, interleaved
#   memory peak resident set of the process (wait4's ru_maxrss, as /usr/bin/time -f %M),
#          each program being asked to close (WM_DELETE_WINDOW) as soon as it has painted
# and prints both figures with the time ratio (goal <= 1.25) and the memory difference
# (goal <= 8 MiB). The exit status is 0 when both goals are met.
#   bench/startup/run.sh <build-dir>        RUNS=20 by default
set -euo pipefail

build=${1:?usage: $0 <build-dir>}
runs=${RUNS:-20}
tavimor=$build/app/tavimor
minimal=$build/bench/startup/bench_minimal_window
watch=$build/bench/startup/bench_startup_watch
for program in "$tavimor" "$minimal" "$watch"; do
  [ -x "$program" ] || { echo "missing $program: build the targets tavimor bench_minimal_window bench_startup_watch" >&2; exit 2; }
done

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

# Closing tavimor hands the maker's page to the opener: a stand-in that does nothing.
mkdir -p "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
unset BROWSER

measure() {  # $1: name, $2: program; appends "mapped painted rss" to $work/$1
  local line
  line=$("$watch" "$2") || { echo "run of $1 failed: $line" >&2; exit 1; }
  echo "$line" >>"$work/$1"
}

# One warm-up run each (page cache, font cache), then interleaved runs.
measure warmup "$tavimor"
measure warmup "$minimal"
for _ in $(seq "$runs"); do
  measure tavimor "$tavimor"
  measure minimal "$minimal"
done

median() {  # $1: file, $2: column
  cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

tPaint=$(median "$work/tavimor" 2)
mPaint=$(median "$work/minimal" 2)
tMap=$(median "$work/tavimor" 1)
mMap=$(median "$work/minimal" 1)
tRss=$(median "$work/tavimor" 3)
mRss=$(median "$work/minimal" 3)

awk -v runs="$runs" -v tp="$tPaint" -v mp="$mPaint" -v tm="$tMap" -v mm="$mMap" -v tr="$tRss" -v mr="$mRss" 'BEGIN {
  printf "start-up, median of %d runs each (Xvfb, no window manager)\n", runs
  printf "%-22s %14s %14s %14s\n", "", "first paint", "mapped", "peak RSS"
  printf "%-22s %11.1f ms %11.1f ms %10.1f MiB\n", "tavimor", tp / 1000, tm / 1000, tr / 1024
  printf "%-22s %11.1f ms %11.1f ms %10.1f MiB\n", "bench_minimal_window", mp / 1000, mm / 1000, mr / 1024
  ratio = tp / mp
  diff = (tr - mr) / 1024
  printf "time ratio (first paint) %.2fx   goal <= 1.25x  %s\n", ratio, ratio <= 1.25 ? "met" : "MISSED"
  printf "memory difference %+.1f MiB      goal <= 8 MiB  %s\n", diff, diff <= 8 ? "met" : "MISSED"
  exit !(ratio <= 1.25 && diff <= 8)
}'
