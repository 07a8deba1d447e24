#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test inside a
# loopback-only network namespace; then the logic's tests built for 32-bit x86, the
# Windows build's tests under Wine, the unit tests again under ASan and UBSan, and each
# fuzz target for a short time.
#   sudo scripts/test.sh
# FUZZ_SECONDS (default 20) sets how long each fuzz target runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "== release build and tests"
scripts/build.sh release
scripts/in-loopback-netns.sh ctest --test-dir build --output-on-failure --timeout 300

echo "== 32-bit logic (i386)"
# The logic and its Qt-free tests built for 32-bit x86 Linux, where size_t and pointers
# are 32 bits: natively where the kernel runs 32-bit programs, else under qemu-i386
# (the configure step of build-i386/ probes which). Each test starts its own emulator,
# so they run two at a time.
scripts/build.sh i386
i386Start=$SECONDS
scripts/in-loopback-netns.sh ctest --test-dir build-i386 --output-on-failure --timeout 600 -j 2
echo "32-bit logic: $(ctest --test-dir build-i386 -N | sed -n 's/^Total Tests: //p') tests passed" \
     "in $((SECONDS - i386Start)) s"

echo "== Windows build and tests under Wine"
# The Windows program and its tests, cross-built; the stand-in is the release build's.
# shellcheck source=scripts/lib/winebuild.sh
source scripts/lib/winebuild.sh
wbPick
if [ "$winFlavour" = win32 ]; then
  scripts/build.sh win32
else
  # The 32-bit program as it ships is built and checked where it cannot run: its DLLs,
  # its ASLR and DEP, its size. Its tests run on the 64-bit build of the same sources.
  echo "this machine runs no 32-bit programs (Wine's 32-bit loader cannot start):" \
       "the Windows tests run on the 64-bit build of the same sources, under Wine's 64-bit loader"
  scripts/build.sh win32 tavimor
  bash tests/hardening/hardening_check.sh program build-win32/app/tavimor.exe
  size=$(stat -c %s build-win32/app/tavimor.exe)
  echo "tavimor.exe (32-bit): $size bytes"
  [ "$size" -le 2097152 ] || { echo "tavimor.exe is over 2 MiB" >&2; exit 1; }
  tests/win32/check-imports.sh build-win32
  scripts/build.sh win64
fi
tests/win32/check-imports.sh "$winBuild"
scripts/in-loopback-netns.sh tests/win32/run-wine-tests.sh "$winBuild"

echo "== ASan and UBSan build and tests"
scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  scripts/in-loopback-netns.sh ctest --test-dir build-asan --output-on-failure --timeout 600 -LE '^smoke$'

echo "== ThreadSanitizer: GIF workers against the picture box"
scripts/build.sh tsan gif_tests gif_box_test
# history_size=7: the most history ThreadSanitizer keeps, so a report shows both stacks.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=$PWD/tests/tsan.supp" \
  scripts/in-loopback-netns.sh ctest --test-dir build-tsan --output-on-failure --timeout 600 -R '^gif_box_test$|GifPlayer'

echo "== fuzz targets, briefly"
scripts/build.sh fuzz
if [ -x scripts/fuzz.sh ]; then
  scripts/in-loopback-netns.sh scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-20}"
fi
echo "== all tests passed"
