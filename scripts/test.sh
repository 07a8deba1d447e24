#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test inside a
# loopback-only network namespace; then the logic's tests built for 32-bit x86, the
# Windows build's tests under Wine, the unit tests again under ASan and UBSan, and each
# fuzz target for a short time.
#   sudo scripts/test.sh
# FUZZ_SECONDS (default 20) sets how long each fuzz target runs. Each step prints its
# time as it ends; the end prints them all and the total.
set -euo pipefail
cd "$(dirname "$0")/.."

totalStart=$SECONDS stepName="" stepStart=0 stepTimes=""
stepEnd() {
  [ -n "$stepName" ] || return 0
  echo "-- $stepName: $((SECONDS - stepStart)) s"
  stepTimes+="$(printf '%6d s  %s' $((SECONDS - stepStart)) "$stepName")"$'\n'
  stepName=""
}
step() { stepEnd; stepName=$1; stepStart=$SECONDS; echo "== $1"; }
summary() {
  local status=$?
  [ -n "$stepName" ] && [ $status -ne 0 ] && stepName="$stepName (FAILED)"
  stepEnd
  printf '== step times\n%s%6d s  in all\n' "$stepTimes" $((SECONDS - totalStart))
}
trap summary EXIT

step "packages"
scripts/install-deps.sh

step "release build and tests"
scripts/build.sh release
scripts/in-loopback-netns.sh ctest --test-dir build --output-on-failure --timeout 300

step "32-bit logic (i386)"
# The logic and its Qt-free tests built for 32-bit x86 Linux, where size_t and pointers
# are 32 bits: natively where the kernel runs 32-bit programs, else under qemu-i386
# (the configure step of build-i386/ probes which). Each test starts its own emulator,
# so they run two at a time.
scripts/build.sh i386
i386Start=$SECONDS
scripts/in-loopback-netns.sh ctest --test-dir build-i386 --output-on-failure --timeout 600 -j 2
echo "32-bit logic: $(ctest --test-dir build-i386 -N | sed -n 's/^Total Tests: //p') tests passed" \
     "in $((SECONDS - i386Start)) s"

step "Windows build and tests under Wine"
# The shipped 32-bit program and its tests, cross-built, under Wine's 32-bit loader: the
# kernel's own where it runs 32-bit programs, else scripts/lib/wine32/wine, through
# qemu-i386 (what that needs is built once into build-wine32/). TAVIMOR_WINE_BUILD=win64
# runs the 64-bit build of the same sources under Wine's 64-bit loader instead. The
# stand-in is the release build's.
# shellcheck source=scripts/lib/winebuild.sh
source scripts/lib/winebuild.sh
winFlavour=${TAVIMOR_WINE_BUILD:-win32}
winBuild=build-$winFlavour
wbUse "$winFlavour"
scripts/build.sh "$winFlavour"
[ "$winFlavour" = win32 ] || scripts/build.sh win32 tavimor
bash tests/hardening/hardening_check.sh program build-win32/app/tavimor.exe
size=$(stat -c %s build-win32/app/tavimor.exe)
echo "tavimor.exe (32-bit): $size bytes"
[ "$size" -le 2097152 ] || { echo "tavimor.exe is over 2 MiB" >&2; exit 1; }
tests/win32/check-imports.sh build-win32
[ "$winFlavour" = win32 ] || tests/win32/check-imports.sh "$winBuild"
scripts/in-loopback-netns.sh tests/win32/run-wine-tests.sh "$winBuild"

step "ASan and UBSan build and tests"
scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  scripts/in-loopback-netns.sh ctest --test-dir build-asan --output-on-failure --timeout 600 -LE '^smoke$'

step "ThreadSanitizer: GIF workers against the picture box"
scripts/build.sh tsan gif_tests gif_box_test
# history_size=7: the most history ThreadSanitizer keeps, so a report shows both stacks.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=$PWD/tests/tsan.supp" \
  scripts/in-loopback-netns.sh ctest --test-dir build-tsan --output-on-failure --timeout 600 -R '^gif_box_test$|GifPlayer'

step "fuzz targets, briefly"
scripts/build.sh fuzz
if [ -x scripts/fuzz.sh ]; then
  scripts/in-loopback-netns.sh scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-20}"
fi
stepEnd
echo "== all tests passed"
