#!/usr/bin/env bash
# Instructions (callgrind) of one decode of each PNG benchmark picture by ours, Qt and
# stb_image, which a loaded machine does not blur the way it blurs run.sh's rates; the
# ratio is the peer's count over ours (above 1: ours does less work).
#   bench/png/instructions.sh <build-dir> [PICTURE...]   (default all six)
# Instructions are not time: a decoder that waits on memory more than another gains or
# loses beside what they show.
set -euo pipefail

build=${1:?usage: $0 <build-dir> [PICTURE...]}
shift
pictures=("$@")
[ ${#pictures[@]} -gt 0 ] || pictures=(avatar-rgb avatar-rgba palette interlaced photo-rgb photo-rgba)
program=$build/bench/png/bench_png_instructions
[ -x "$program" ] || { echo "missing $program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of measuredDecode (and all it calls) for one decoder.
count() {
  local out=$work/callgrind.out
  rm -f "$out"
  QT_QPA_PLATFORM=offscreen valgrind -q --tool=callgrind --toggle-collect='*measuredDecode*' \
    --callgrind-out-file="$out" "$program" "$1" "$2" >/dev/null 2>"$work/valgrind.txt" ||
    { cat "$work/valgrind.txt" >&2; exit 1; }
  sed -n 's/^totals: \([0-9]*\).*/\1/p; s/^summary: \([0-9]*\).*/\1/p' "$out" | head -1
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

printf '%-12s %12s %12s %8s %12s %8s\n' picture ours qt qt/ours stb stb/ours
for picture in "${pictures[@]}"; do
  ours=$(count "$picture" ours)
  qt=$(count "$picture" qt)
  stb=$(count "$picture" stb)
  printf '%-12s %12s %12s %8s %12s %8s\n' "$picture" "$ours" "$qt" "$(ratio "$qt" "$ours")" "$stb" "$(ratio "$stb" "$ours")"
done
