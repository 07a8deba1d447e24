#!/usr/bin/env bash
# Instructions (callgrind) of one decode by ours and by each peer with the same output,
# which a loaded machine does not blur the way it blurs run.sh's rates; the ratio is the
# peer's count over ours (above 1: ours does less work).
#   bench/decode/instructions.sh <build-dir> [FORMAT [SIZE...]]   (default bmp8 40 100 2000)
# Instructions are not time: a decoder that waits on memory more than another gains or
# loses beside what they show.
set -euo pipefail

build=${1:?usage: $0 <build-dir> [FORMAT [SIZE...]]}
format=${2:-bmp8}
shift $(( $# < 2 ? $# : 2 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(40 100 2000)
program=$build/bench/decode/bench_decode_instructions
[ -x "$program" ] || { echo "missing $program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

case $format in
  bmp8) peers=(qt+rgb stb) ;;
  jpeg) peers=(libjpeg) ;;
  pcx8|pcxmono) peers=(sdl) ;;
  ico) peers=(qt) ;;
  *) peers=(qt stb) ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions of measuredDecode (and all it calls) for one decoder.
count() {
  local out=$work/callgrind.out
  rm -f "$out"
  QT_QPA_PLATFORM=offscreen valgrind -q --tool=callgrind --toggle-collect='*measuredDecode*' \
    --callgrind-out-file="$out" "$program" "$format" "$1" "$2" >/dev/null 2>"$work/valgrind.txt" ||
    { cat "$work/valgrind.txt" >&2; exit 1; }
  sed -n 's/^totals: \([0-9]*\).*/\1/p; s/^summary: \([0-9]*\).*/\1/p' "$out" | head -1
}

printf '%-8s %5s %14s' format size ours
for peer in "${peers[@]}"; do printf ' %14s %8s' "$peer" ratio; done
printf '\n'
for size in "${sizes[@]}"; do
  ours=$(count "$size" ours)
  printf '%-8s %5s %14s' "$format" "$size" "$ours"
  for peer in "${peers[@]}"; do
    theirs=$(count "$size" "$peer")
    printf ' %14s %7.2fx' "$theirs" "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { print a / b }')"
  done
  printf '\n'
done
