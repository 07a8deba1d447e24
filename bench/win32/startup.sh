#!/usr/bin/env bash
# Whole-process start-up of tavimor.exe under Wine against bench_bare_window.exe, the
# least Win32 program that shows a window of the same size, alike in one run on one X
# server (Xvfb, no window manager) and one booted Wine prefix with its server up:
#   time    from fork and exec of `wine PROGRAM` to the window's mapping, and to its
#           first paint (bench_startup_watch of the Linux build); median of RUNS runs
#           each, interleaved
#   memory  peak resident set of the Wine process of the program (wait4's ru_maxrss:
#           `wine` execs the preloader, which runs the program, in the same process)
# Prints both with the time ratio (goal <= 1.25x). Exit status 0 when the goal is met.
#   bench/win32/startup.sh LINUX-BUILD-DIR WIN32-BUILD-DIR      RUNS=15 by default
set -euo pipefail
linux=$(cd "${1:?usage: $0 LINUX-BUILD-DIR WIN32-BUILD-DIR}" && pwd)
win32=$(cd "${2:?usage: $0 LINUX-BUILD-DIR WIN32-BUILD-DIR}" && pwd)
runs=${RUNS:-15}
watch=$linux/bench/startup/bench_startup_watch
tavimor=$win32/app/tavimor.exe
bare=$win32/bench/win32/bench_bare_window.exe
for program in "$watch" "$tavimor" "$bare"; do
    [ -e "$program" ] || { echo "missing $program (targets bench_startup_watch; tavimor bench_bare_window)" >&2; exit 2; }
done

work=$(mktemp -d)
# shellcheck source=bench/win32/wine-bench.sh
source "$(dirname "$0")/wine-bench.sh"
trap 'wbStop; rm -rf "$work"' EXIT
wbXvfb
wbPrefix "$win32"

measure() { # $1: name, $2: program; appends "mapped painted rss" to $work/$1
    local line
    line=$("$watch" wine "$2") || { echo "run of $1 failed: $line" >&2; exit 1; }
    echo "$line" >>"$work/$1"
}
# One warm-up run each (page cache, fonts), then interleaved runs.
measure warmup "$tavimor"
measure warmup "$bare"
for _ in $(seq "$runs"); do
    measure tavimor "$tavimor"
    measure bare "$bare"
done

awk -v runs="$runs" \
    -v tm="$(wbMedian "$work/tavimor" 1)" -v tp="$(wbMedian "$work/tavimor" 2)" -v tr="$(wbMedian "$work/tavimor" 3)" \
    -v bm="$(wbMedian "$work/bare" 1)" -v bp="$(wbMedian "$work/bare" 2)" -v br="$(wbMedian "$work/bare" 3)" 'BEGIN {
  printf "start-up under Wine, median of %d runs each (Xvfb, no window manager, prefix booted)\n", runs
  printf "%-22s %14s %14s %14s\n", "", "mapped", "first paint", "peak RSS"
  printf "%-22s %11.1f ms %11.1f ms %10.1f MiB\n", "tavimor.exe", tm / 1000, tp / 1000, tr / 1024
  printf "%-22s %11.1f ms %11.1f ms %10.1f MiB\n", "bench_bare_window.exe", bm / 1000, bp / 1000, br / 1024
  ratio = tm / bm
  printf "time ratio (mapped) %.2fx, (first paint) %.2fx   goal <= 1.25x  %s\n", ratio, tp / bp, ratio <= 1.25 ? "met" : "MISSED"
  printf "memory: %+.1f MiB over the bare window (%.2fx)\n", (tr - br) / 1024, tr / br
  exit !(ratio <= 1.25)
}'
