#!/usr/bin/env bash
# Runs the PNG decode benchmark and prints the ours/peer ratios at the end.
#   bench/png/run.sh [build-dir] [extra benchmark flags...]
# Run it on a quiet machine: the figures are rates, and other work skews them.
set -euo pipefail
build=${1:-build}
shift || true
exec "$build/bench/png/bench_png" --benchmark_min_time=0.3 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@"
