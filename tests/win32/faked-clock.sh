#!/usr/bin/env bash
# The clock line under a faked clock (libfaketime), through the `wine` in PATH (for the
# 32-bit build, scripts/lib/wine32/wine and its emulated route): PrintClockLine.exe
# prints the line twice, a second apart, in a Wine prefix of this run's own whose
# wineserver is faked alike. Each way of faking shows its date; a running clock moves
# and a stopped one shows its second exactly.
#   tests/win32/faked-clock.sh BUILD_DIR PRINT_CLOCK_LINE_EXE
# Exit status 77: libfaketime (both architectures) is not installed.
set -euo pipefail
build=$(cd "$1" && pwd)
program=$2
here=$(cd "$(dirname "$0")" && pwd)
for lib in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/i386-linux-gnu/faketime/libfaketime.so.1; do
    [ -f "$lib" ] || { echo "skipped: no $lib (scripts/install-deps.sh installs it)"; exit 77; }
done
command -v faketime >/dev/null || { echo "skipped: no faketime command"; exit 77; }

# shellcheck source=scripts/lib/wineprivate.sh
source "$here/../../scripts/lib/wineprivate.sh"
work=$(mktemp -d "$build/faked-clock.XXXXXX")
trap 'wpStop; rm -rf "$work"' EXIT
wpMake "$build" "$work"
unset DISPLAY
export TZ=UTC

label=现在时间：
lib64=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
failed=0
fail() { echo "FAIL ($1): $2"; failed=1; }

# Runs the program under the faked clock the rest of the arguments set up (no server of
# the prefix left from the case before) and checks both lines against the date and time
# they start with (one of several, split by |): a running clock moves between them, a
# stopped one shows exactly that time twice.
check() {
    local name=$1 clock=$2 shows=$3
    shift 3
    wineserver -k 2>/dev/null || true
    wineserver -w
    local started=$SECONDS status=0
    "$@" wine "$program" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    timeout 180 tail --pid="$pid" -f /dev/null || kill "$pid" 2>/dev/null || true
    wait "$pid" || status=$?
    # The first faked process (this pid; its libfaketime made the objects the later ones
    # share) ends without exit() under 64-bit Wine and leaves them behind.
    rm -f "/dev/shm/sem.faketime_sem_$pid" "/dev/shm/faketime_shm_$pid"
    # The program's stdout is in text mode: its lines end in \r\n.
    iconv -f GB18030 -t UTF-8 "$work/$name.out" | tr -d '\r' >"$work/$name.txt" || true
    echo "$name: $((SECONDS - started)) s, status $status:"
    sed 's/^/  /' "$work/$name.txt"
    [ "$status" -eq 0 ] || { fail "$name" "wine ended with status $status"; tail -n 5 "$work/$name.err"; return; }
    local lines
    mapfile -t lines <"$work/$name.txt"
    [ "${#lines[@]}" -eq 2 ] || { fail "$name" "${#lines[@]} lines, not 2"; return; }
    local line clockLine="^${label}[1-9][0-9]*年[1-9][0-9]?月[1-9][0-9]?日([0-9]+时([0-9]+分([1-9][0-9]?秒)?)?)?\$"
    for line in "${lines[@]}"; do
        [[ "$line" =~ $clockLine ]] ||
            fail "$name" "not a clock line: $line"
        local date seen=0
        IFS='|' read -ra dates <<<"$shows"
        for date in "${dates[@]}"; do [[ "$line" == "$label$date"* ]] && seen=1; done
        [ "$seen" -eq 1 ] || fail "$name" "does not show $shows: $line"
    done
    if [ "$clock" = running ]; then
        [ "${lines[0]}" != "${lines[1]}" ] || fail "$name" "the clock stood still for a second"
    else
        if [ "${lines[0]}" != "$label$shows" ] || [ "${lines[1]}" != "$label$shows" ]; then
            fail "$name" "the stopped clock does not show exactly $shows twice"
        fi
    fi
}

# By hand, with the x86_64 library's path (each architecture must load its own) and a
# start the clock runs from in each process.
check start-at running 2030年1月2日3时4分 env FAKETIME="@2030-01-02 03:04:05" LD_PRELOAD="$lib64"
# The faketime command: one offset for every process, and its own shared objects.
check command running 2031年6月7日8时9分 faketime '2031-06-07 08:09:10'
# An offset in days, by the path with $LIB; the date may turn while the check runs.
today=$(date -d '+1000 days' +%Y年%-m月%-d日)
tomorrow=$(date -d '+1001 days' +%Y年%-m月%-d日)
# shellcheck disable=SC2016  # $LIB is the dynamic loader's
check offset running "$today|$tomorrow" env FAKETIME=+1000d LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1'
# A stopped wall clock (an absolute time without @): the very second, both times. The
# monotonic clock runs on: stopped too, a wineserver never ends by itself (its timers never
# fire), and one left by a killed check would stay.
check stopped stopped 2032年11月12日13时14分15秒 env FAKETIME="2032-11-12 13:14:15" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="$lib64"
exit $failed
