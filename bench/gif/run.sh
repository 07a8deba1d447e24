#!/usr/bin/env bash
# GIF benchmarks: decoding throughput against giflib and stb_image (ratios at the end),
# then the CPU an animating 100 x 100 box at 10 frames a second costs, beside a box
# showing a still picture (goal: animated under 1 % of one core).
#   bench/gif/run.sh [build-dir] [seconds]
# Run it on a quiet machine: the figures are rates, and other work skews them.
set -euo pipefail
build=${1:-build}
seconds=${2:-10}
"$build/bench/gif/bench_gif" --benchmark_min_time=0.3 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true
echo
QT_QPA_PLATFORM=offscreen "$build/bench/gif/animating_box_cpu" still "$seconds"
QT_QPA_PLATFORM=offscreen "$build/bench/gif/animating_box_cpu" animated "$seconds"
