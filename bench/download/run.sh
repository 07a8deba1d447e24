#!/usr/bin/env bash
# downloadBytes against curl, whole processes, on 127.0.0.1 only: the stand-in
# picture service serves a 64 MiB body and a 5 KB picture; each client fetches the
# large body several times and the best run counts.
#   bench/download/run.sh <build-dir> [runs]
# Prints the transfer time and throughput of each side, the ratio (goal: ours at
# least 0.8x curl), the peak memory of the downloading process (goal: at most 2x the
# body), and the time of a 5 KB lookup.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run.sh <build-dir> [runs]}" && pwd)
runs=${2:-10}

# Everything below talks to 127.0.0.1 only, inside a loopback-only namespace.
if [ -z "${TAVIMOR_BENCH_IN_NETNS:-}" ]; then
  TAVIMOR_BENCH_IN_NETNS=1 exec "$root/scripts/in-loopback-netns.sh" "$0" "$build" "$runs"
fi

standin=$build/standin/tavimor-standin
client=$build/bench/download/bench_download_client
[ -x "$standin" ] || { echo "missing $standin (build target tavimor-standin)" >&2; exit 1; }
command -v curl >/dev/null || { echo "curl is not installed" >&2; exit 1; }

work=$(mktemp -d)
pid=""
kept=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
  [ -z "$kept" ] || rm -f "$kept"
}
trap cleanup EXIT

body_bytes=$((64 * 1024 * 1024))
mkdir "$work/pictures"
head -c "$body_bytes" /dev/urandom >"$work/pictures/64.bin"
head -c 5000 /dev/urandom >"$work/pictures/5.jpg"

: >"$work/standin.out"
"$standin" --port 0 --folder "$work/pictures" --log /dev/null >"$work/standin.out" 2>&1 &
pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/standin.out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the stand-in did not start:" >&2; cat "$work/standin.out" >&2; exit 1; }
large="http://127.0.0.1:$port/cgi/svr/face/getface?type=1&me=123456789&uin=64"
small="http://127.0.0.1:$port/cgi/svr/face/getface?type=1&me=123456789&uin=5"

# best SECONDS... -> the smallest; most KIB... -> the largest
best() { printf '%s\n' "$@" | sort -g | head -n 1; }
most() { printf '%s\n' "$@" | sort -g | tail -n 1; }
mib_per_s() { awk -v b="$body_bytes" -v s="$1" 'BEGIN { printf "%.0f", b / s / 1048576 }'; }
field() { sed -n "s/.*\b$1=\([0-9.]*\).*/\1/p"; }

have_client=false
[ -x "$client" ] && have_client=true
have_shm=false
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  have_shm=true
  kept=$(mktemp /dev/shm/tavimor-bench.XXXXXX)
fi

echo "downloadBytes against curl: $((body_bytes / 1048576)) MiB body from the stand-in on 127.0.0.1, best of $runs"

# The clients take turns, so a busy moment of the machine falls on both alike.
curl_times=(); curl_rss=(); keep_times=(); ours_times=(); ours_rss=()
for _ in $(seq "$runs"); do
  out=$(/usr/bin/time -f 'maxrss_kb=%M' -o "$work/time.txt" \
        curl -s -o /dev/null -w 'bytes=%{size_download} seconds=%{time_total}\n' "$large")
  [ "$(field bytes <<<"$out")" = "$body_bytes" ] || { echo "curl got: $out" >&2; exit 1; }
  curl_times+=("$(field seconds <<<"$out")")
  curl_rss+=("$(field maxrss_kb <"$work/time.txt")")
  if $have_client; then
    out=$("$client" "$large")
    [ "$(field bytes <<<"$out")" = "$body_bytes" ] || { echo "downloadBytes got: $out" >&2; exit 1; }
    ours_times+=("$(field seconds <<<"$out")")
    ours_rss+=("$(field maxrss_kb <<<"$out")")
  fi
  if $have_shm; then
    keep_times+=("$(curl -s -o "$kept" -w '%{time_total}' "$large")")
    rm -f "$kept"
  fi
done

curl_best=$(best "${curl_times[@]}")
printf '  curl -s -o /dev/null       %8.4f s  %5s MiB/s  peak RSS %6s KiB\n' \
  "$curl_best" "$(mib_per_s "$curl_best")" "$(most "${curl_rss[@]}")"
if $have_shm; then
  # For reference: curl keeping the body (a file in memory) pays for the pages it fills.
  keep_best=$(best "${keep_times[@]}")
  printf '  curl -s -o /dev/shm/FILE   %8.4f s  %5s MiB/s  (keeping the body in memory)\n' \
    "$keep_best" "$(mib_per_s "$keep_best")"
fi
if ! $have_client; then
  echo "  downloadBytes: not built yet (bench_download_client needs tavimor_lookup)"
  exit 0
fi
ours_best=$(best "${ours_times[@]}")
ours_rss_most=$(most "${ours_rss[@]}")
printf '  downloadBytes              %8.4f s  %5s MiB/s  peak RSS %6s KiB\n' \
  "$ours_best" "$(mib_per_s "$ours_best")" "$ours_rss_most"

awk -v c="$curl_best" -v o="$ours_best" -v r="$ours_rss_most" -v b="$body_bytes" 'BEGIN {
  ratio = c / o; memory = r * 1024 / b
  printf "  throughput ratio downloadBytes/curl: %.2fx (goal >= 0.80x) %s\n", ratio, (ratio >= 0.8 ? "met" : "MISSED")
  printf "  peak memory of the downloading process: %.2fx the body (goal <= 2.00x) %s\n", memory, (memory <= 2 ? "met" : "MISSED")
}'

small_out=$("$client" "$small" 20)
load=$(field load_seconds <<<"$small_out" | head -n 1)
small_times=$(sed -n 's/^bytes=5000 seconds=//p' <<<"$small_out")
[ "$(wc -l <<<"$small_times")" = 20 ] || { echo "the 5 KB lookup did not return 5000 bytes" >&2; exit 1; }
first=$(head -n 1 <<<"$small_times")
median=$(tail -n +2 <<<"$small_times" | sort -g | sed -n '10p')
curl_small=$(for _ in $(seq 10); do curl -s -o /dev/null -w '%{time_total}\n' "$small"; done | sort -g | sed -n '5p')
awk -v l="$load" -v f="$first" -v m="$median" -v c="$curl_small" 'BEGIN {
  printf "  5 KB lookup: first %.2f ms, then median %.2f ms (curl, whole request: %.2f ms)\n", f * 1000, m * 1000, c * 1000
  printf "  loading libcurl, once per process before the first lookup: %.2f ms\n", l * 1000
}'
