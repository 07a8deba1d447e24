#!/usr/bin/env bash
# The lookup's hand-over to today's HTTPS service against the classic answer alone, on
# 127.0.0.1 inside a loopback-only namespace, trusting the build's test authority
# through scripts/lib/with-test-ca.sh:
#   bench/fallback/run.sh <build-dir> [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: run.sh <build-dir> [runs]}" && pwd)
bench=$build/bench/fallback/fallback_bench
[ -x "$bench" ] || { echo "missing $bench (build target fallback_bench)" >&2; exit 1; }
exec "$root/scripts/in-loopback-netns.sh" "$root/scripts/lib/with-test-ca.sh" \
  "$build/standin/test-ca/bundle.pem" "$bench" "$build/standin/test-ca" "${2:-31}"
