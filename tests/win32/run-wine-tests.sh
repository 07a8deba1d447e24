#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the prefix's wineserver first, then ctest,
# then the wineserver stopped. Run it inside scripts/in-loopback-netns.sh: Wine opens
# sockets in its wineserver, so the server must start in the namespace the stand-in
# listens in (one already running for the prefix elsewhere is stopped first).
#   tests/win32/run-wine-tests.sh BUILD_DIR [CTEST_ARGS...]
set -euo pipefail
cd "$(dirname "$0")/../.."

build=$1
shift
tests/win32/wine-prefix.sh stop "$build"
tests/win32/wine-prefix.sh start "$build"
status=0
ctest --test-dir "$build" --output-on-failure --timeout 300 -j 2 "$@" || status=$?
tests/win32/wine-prefix.sh stop "$build"
exit $status
