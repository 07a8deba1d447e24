#!/usr/bin/env bash
# Runs every decoder fuzz target for a while, each on its own corpus.
#   scripts/fuzz.sh <build-dir> <seconds-per-target>
# <build-dir> is a TAVIMOR_FUZZ build (scripts/build.sh fuzz). Seeds come from
# make_fuzz_seeds (the fixture writers) into <build-dir>/corpus/<target>/ when that
# folder is empty; what the fuzzer finds is kept there for the next run. Crashing
# inputs are written to <build-dir>/crashes/. Exits non-zero when any target fails.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 <build-dir> <seconds-per-target>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
targets=(jpeg bmp icon pcx png picture gif)

cmake --build "$build" --target make_fuzz_seeds "${targets[@]/#/fuzz_}" >/dev/null

corpus=$build/corpus
crashes=$build/crashes
mkdir -p "$crashes"
for target in "${targets[@]}"; do
  if [ -z "$(ls -A "$corpus/$target" 2>/dev/null)" ]; then
    "$build/fuzz/make_fuzz_seeds" "$corpus"
    break
  fi
done

# Two targets at a time, each its own process with its own limits; their reports are
# printed in the targets' order once all have ended.
fuzzOne() {
  local target=$1 code=0
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=5 -rss_limit_mb=768 \
      -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$crashes/${target}-" \
      "$corpus/$target" >"$build/fuzz_$target.log" 2>&1 || code=$?
  echo "$code" >"$build/fuzz_$target.status"
}
running=0
for target in "${targets[@]}"; do
  fuzzOne "$target" &
  running=$((running + 1))
  if [ "$running" -ge 2 ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
for target in "${targets[@]}"; do
  echo "== fuzz_$target for ${seconds}s"
  log=$build/fuzz_$target.log
  if [ "$(cat "$build/fuzz_$target.status")" = 0 ]; then
    grep -E "^stat::number_of_executed_units|^#[0-9]+ +DONE" "$log" | tail -2 || true
  else
    echo "fuzz_$target FAILED; see $log and $crashes" >&2
    tail -40 "$log" >&2
    status=1
  fi
done
exit $status
