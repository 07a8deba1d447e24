#!/usr/bin/env bash
# A 64 MiB download with downloadBytes over WinINet under Wine (bench_wininet_download.exe
# of the Windows build) against the Linux program's downloadBytes over libcurl
# (bench_download_client of the Linux build), from the stand-in picture service on
# 127.0.0.1 in a loopback-only namespace. The clients take turns; the best of RUNS each
# counts. Prints both times, throughputs and peak memory, and two ratios: to libcurl as it
# runs, and to libcurl in 4 KiB pages (the process's transparent large pages turned off, as
# a Windows program under Wine has none: each fresh page of the body is then a fault of its
# own). The fair peer is the second: exit status 0 when the WinINet download reaches 0.8x
# the throughput of libcurl in 4 KiB pages.
#   bench/win32/download.sh LINUX-BUILD-DIR WIN32-BUILD-DIR [RUNS]     (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "${1:?usage: $0 LINUX-BUILD-DIR WIN32-BUILD-DIR [RUNS]}" && pwd)
win32=$(cd "${2:?usage: $0 LINUX-BUILD-DIR WIN32-BUILD-DIR [RUNS]}" && pwd)
runs=${3:-5}
if [ -z "${TAVIMOR_BENCH_IN_NETNS:-}" ]; then
    TAVIMOR_BENCH_IN_NETNS=1 exec "$root/scripts/in-loopback-netns.sh" "$0" "$linux" "$win32" "$runs"
fi
standin=$linux/standin/tavimor-standin
curlClient=$linux/bench/download/bench_download_client
wininetClient=$win32/bench/win32/bench_wininet_download.exe
for program in "$standin" "$curlClient" "$wininetClient"; do
    [ -e "$program" ] || { echo "missing $program (targets tavimor-standin bench_download_client; bench_wininet_download)" >&2; exit 2; }
done

work=$(mktemp -d)
standinPid=""
# shellcheck source=bench/win32/wine-bench.sh
source "$root/bench/win32/wine-bench.sh"
cleanup() {
    wbStop
    if [ -n "$standinPid" ]; then kill "$standinPid" 2>/dev/null || true; wait "$standinPid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

bodyBytes=$((64 * 1024 * 1024))
mkdir "$work/pictures"
head -c "$bodyBytes" /dev/urandom >"$work/pictures/64.bin"
"$standin" --port 0 --folder "$work/pictures" --log /dev/null >"$work/standin.out" 2>&1 &
standinPid=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/standin.out")
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "the stand-in did not start:" >&2; cat "$work/standin.out" >&2; exit 1; }
address="http://127.0.0.1:$port/cgi/svr/face/getface?type=1&me=123456789&uin=64"

# A console program: no display needed; the prefix's server runs in this namespace.
unset DISPLAY
wbPrefix "$win32"

# Runs a program with the transparent large pages of its process turned off (prctl
# PR_SET_THP_DISABLE, 41).
smallPages() {
    python3 -c 'import ctypes, os, sys
if ctypes.CDLL(None).prctl(41, 1, 0, 0, 0) != 0: sys.exit("prctl failed")
os.execv(sys.argv[1], sys.argv[1:])' "$@"
}

field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p"; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
most() { printf '%s\n' "$@" | sort -g | tail -n 1; }

curlTimes=() curlRss=() smallPageTimes=() wininetTimes=() wininetSets=()
# One warm-up download each (page cache, the prefix's DLLs), then turns.
"$curlClient" "$address" >/dev/null
wine "$wininetClient" "$address" >/dev/null 2>&1
for _ in $(seq "$runs"); do
    out=$("$curlClient" "$address")
    [ "$(field bytes <<<"$out")" = "$bodyBytes" ] || { echo "libcurl downloadBytes got: $out" >&2; exit 1; }
    curlTimes+=("$(field seconds <<<"$out")")
    curlRss+=("$(field maxrss_kb <<<"$out")")
    out=$(smallPages "$curlClient" "$address")
    [ "$(field bytes <<<"$out")" = "$bodyBytes" ] || { echo "libcurl downloadBytes in small pages got: $out" >&2; exit 1; }
    smallPageTimes+=("$(field seconds <<<"$out")")
    out=$(/usr/bin/time -f 'maxrss_kb=%M' -o "$work/time.txt" wine "$wininetClient" "$address" 2>/dev/null | tr -d '\r')
    [ "$(field bytes <<<"$out")" = "$bodyBytes" ] || { echo "WinINet downloadBytes got: $out" >&2; exit 1; }
    wininetTimes+=("$(field seconds <<<"$out")")
    wininetSets+=("$(field peak_working_set_kb <<<"$out") $(field maxrss_kb <"$work/time.txt")")
done

curlBest=$(best "${curlTimes[@]}")
smallPageBest=$(best "${smallPageTimes[@]}")
wininetBest=$(best "${wininetTimes[@]}")
read -r workingSet wineRss <<<"$(printf '%s\n' "${wininetSets[@]}" | sort -n -k2 | tail -n 1)"
awk -v runs="$runs" -v b="$bodyBytes" -v c="$curlBest" -v s="$smallPageBest" -v w="$wininetBest" -v cr="$(most "${curlRss[@]}")" \
    -v ws="$workingSet" -v wr="$wineRss" 'BEGIN {
  printf "downloadBytes, %d MiB body from the stand-in on 127.0.0.1, best of %d each\n", b / 1048576, runs
  printf "  Linux, libcurl            %8.4f s  %6.0f MiB/s  peak RSS %7d KiB\n", c, b / c / 1048576, cr
  printf "  Wine, WinINet             %8.4f s  %6.0f MiB/s  peak RSS %7d KiB (peak working set %d KiB)\n", w, b / w / 1048576, wr, ws
  ratio = c / w
  fair = s / w
  printf "  Linux, libcurl, 4K pages  %8.4f s  %6.0f MiB/s\n", s, b / s / 1048576
  printf "  throughput ratio WinINet/libcurl: %.2fx (large pages, shown for comparison)\n", ratio
  printf "  throughput ratio WinINet/libcurl in 4 KiB pages: %.2fx   goal >= 0.8x  %s\n", fair, (fair >= 0.8) ? "met" : "MISSED"
  exit !(fair >= 0.8)
}'
