#!/usr/bin/env bash
# The CPU a picture box animating a 100 x 100 GIF at 10 frames a second costs in the real
# tavimor.exe under Wine: the program looks the GIF up from the stand-in picture service
# as a person would (Xvfb with openbox, xdotool), and the CPU time of its Wine process
# (all threads, /proc/PID/stat) over SECONDS of the clock is set beside the same span of
# the same program idle, before the lookup (its clock line ticking). The wineserver's
# CPU over each span is printed too: Wine's timers and messages pass through it.
# Goal: what animating adds to the idle program, the program's and the wineserver's CPU
# together, under 1 % of one core. Exit status 0 when it is met.
#   bench/win32/gif-cpu.sh LINUX-BUILD-DIR WIN32-BUILD-DIR [SECONDS]    (default 10)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "${1:?usage: $0 LINUX-BUILD-DIR WIN32-BUILD-DIR [SECONDS]}" && pwd)
win32=$(cd "${2:?usage: $0 LINUX-BUILD-DIR WIN32-BUILD-DIR [SECONDS]}" && pwd)
seconds=${3:-10}
if [ -z "${TAVIMOR_BENCH_IN_NETNS:-}" ]; then
    TAVIMOR_BENCH_IN_NETNS=1 exec "$root/scripts/in-loopback-netns.sh" "$0" "$linux" "$win32" "$seconds"
fi
standin=$linux/standin/tavimor-standin
[ -x "$standin" ] || { echo "missing $standin (target tavimor-standin)" >&2; exit 2; }
[ -f "$win32/app/tavimor.exe" ] || { echo "missing $win32/app/tavimor.exe" >&2; exit 2; }

work=$(mktemp -d)
xsWork=$work/session
mkdir "$xsWork"
cd "$root"
# shellcheck source=scripts/lib/xsession.sh
source scripts/lib/xsession.sh
# shellcheck source=bench/win32/wine-bench.sh
source bench/win32/wine-bench.sh
trap 'wpStop; xsStopAll; rm -rf "$work"' EXIT

# 12 frames of 100 x 100, each the last one rolled by 8 pixels, 10 hundredths of a second each.
groupNumber=77777
mkdir "$work/pictures"
convert-im6.q16 -size 100x100 gradient:'#2060c0'-'#f0c020' -swirl 180 "$work/frame.png"
frames=()
for i in $(seq 0 11); do
    convert-im6.q16 "$work/frame.png" -roll "+$((8 * i))+$((8 * i))" "$work/frame-$i.png"
    frames+=("$work/frame-$i.png")
done
convert-im6.q16 -delay 10 -loop 0 "${frames[@]}" "$work/pictures/$groupNumber.gif"

xsStartDisplay
wbPrefix "$win32"
xsStartStandin "$standin" "$work/pictures"
xsStartProgram wine "$win32/app/tavimor.exe" || { xsShowLogs; exit 1; }

# The Wine process of the program, and the wineserver of this prefix (its working folder
# is a server folder named after the prefix's device and inode).
programPid=$xsProgramPid
programName=$(cat "/proc/$programPid/comm" 2>/dev/null || echo gone)
serverDir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
serverPid=""
for pid in $(pgrep -x 'wineserver(32|64)?' || true); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$serverDir" ] && serverPid=$pid
done
[ -n "$serverPid" ] || echo "(the prefix's wineserver was not found: its CPU is left out)"

cpuTicks() { [ -n "$1" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" || echo 0; }
ticksPerSecond=$(getconf CLK_TCK)
# Prints "program% server%" over the next $seconds seconds.
span() {
    local p0 s0 t0 p1 s1 t1
    p0=$(cpuTicks "$programPid") s0=$(cpuTicks "$serverPid") t0=$(date +%s%N)
    sleep "$seconds"
    p1=$(cpuTicks "$programPid") s1=$(cpuTicks "$serverPid") t1=$(date +%s%N)
    awk -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v t="$((t1 - t0))" -v hz="$ticksPerSecond" \
        'BEGIN { wall = t / 1e9; printf "%.2f %.2f\n", 100 * p / hz / wall, 100 * s / hz / wall }'
}

# The pointer rests off the window in both spans: over a button, Wine's mouse-leave
# tracking of that button wakes the program 100 times a second, which is no cost of
# the animation.
pointerAway() { xdotool mousemove --sync 1000 740; }
pointerAway
sleep 1
read -r idleProgram idleServer <<<"$(span)"
xsLookup group "$groupNumber"
xsWaitFor 10 xsPictureShown group || { echo "the GIF did not appear" >&2; xsShowLogs; exit 1; }
pointerAway
sleep 1
read -r gifProgram gifServer <<<"$(span)"

awk -v s="$seconds" -v name="$programName" -v ip="$idleProgram" -v is="$idleServer" -v gp="$gifProgram" -v gs="$gifServer" 'BEGIN {
  printf "CPU of tavimor.exe under Wine over %d s (%% of one core; 100 x 100 GIF, 10 frames a second)\n", s
  printf "%-28s %10s %12s %10s\n", "", name, "wineserver", "together"
  printf "%-28s %9.2f%% %11.2f%% %9.2f%%\n", "idle (clock line only)", ip, is, ip + is
  printf "%-28s %9.2f%% %11.2f%% %9.2f%%\n", "animating the GIF box", gp, gs, gp + gs
  cost = (gp - ip) + (gs - is)
  printf "the animating box costs %.2f%% of one core, program and wineserver together (goal < 1%%) %s\n", cost, cost < 1 ? "met" : "MISSED"
  exit !(cost < 1)
}'
