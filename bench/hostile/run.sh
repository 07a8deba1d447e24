#!/usr/bin/env bash
# Decodes each hostile picture (small files declaring the largest picture the decoders
# accept, or far more) in its own process and prints its peak memory and time against
# the decode limit. Target: every one at most the limit + 64 MiB and under two seconds.
# For the JPEG files, djpeg (libjpeg-turbo-progs) decodes the same file as the peer,
# capped at 4 GiB of address space and 20 s of CPU.
#   bench/hostile/run.sh <build-dir>
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
cmake --build "$build" --target hostile_files hostile_decode >/dev/null
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
"$build/bench/hostile/hostile_files" "$files"

limitMib=256
targetMib=$((limitMib + 64))
status=0
printf '%-46s %7s %-22s %9s %7s %7s  %s\n' file bytes result "peak MiB" "cpu s" "wall s" verdict
for file in "$files"/*; do
  name=$(basename "$file")
  line=$("$build/bench/hostile/hostile_decode" "$file")
  IFS=$'\t' read -r _ result peak cpu wall <<<"$line"
  verdict=ok
  if awk -v p="$peak" -v c="$cpu" -v t="$targetMib" 'BEGIN { exit !(p > t || c >= 2.0) }'; then
    verdict="OVER (target <= $targetMib MiB, < 2 s)"
    status=1
  fi
  printf '%-46s %7s %-22s %9s %7s %7s  %s\n' "$name" "$(stat -c %s "$file")" "$result" "$peak" "$cpu" "$wall" "$verdict"
  if [[ $name == *.jpg ]] && command -v djpeg >/dev/null; then
    peer=$( (ulimit -v $((4 << 20)); ulimit -t 20;
             /usr/bin/time -f '%M %U %S %e' djpeg -outfile /dev/null "$file" 2>&1 >/dev/null) | tail -1 || true)
    read -r kib user sys elapsed <<<"$peer"
    if [[ ${kib:-} =~ ^[0-9]+$ ]]; then
      printf '%-46s %7s %-22s %9.1f %7.2f %7.2f  %s\n' "  peer: djpeg" "" "" "$(awk -v k="$kib" 'BEGIN{print k/1024}')" \
        "$(awk -v u="$user" -v s="$sys" 'BEGIN{print u+s}')" "$elapsed" \
        "ours/peer cpu $(awk -v c="$cpu" -v u="$user" -v s="$sys" 'BEGIN{ if (u+s > 0) printf "%.3f", c/(u+s); else print "-" }')"
    fi
  fi
done
echo "limit: $limitMib MiB (bytes/CheckedSize.h maxDecodedBytes); target: peak <= $targetMib MiB and cpu < 2 s"
exit $status
