#!/usr/bin/env bash
# The Windows program's figures, each against its peer in one run: the size of the shipped
# tavimor.exe (goal <= 2 MiB), start-up and peak memory under Wine against a bare Win32
# window (startup.sh, goal <= 1.25x the time), the CPU of an animating GIF box
# (gif-cpu.sh, goal < 1 % of one core) and a 64 MiB download over WinINet against
# libcurl in 4 KiB pages, as under Wine (download.sh, goal >= 0.8x). The Linux build gives the stand-in, the start-up watcher and the
# libcurl client; the Windows build the programs under test.
#   bench/win32/run.sh [LINUX-BUILD-DIR] [WIN32-BUILD-DIR]     (default build, build-win32;
#                                                               build-win64 where only 64-bit Wine runs)
# Exit status 0 when every goal is met.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
linux=${1:-build}
# shellcheck source=scripts/lib/winebuild.sh
source "$here/../../scripts/lib/winebuild.sh"
wbPick
win32=${2:-$winBuild}
missed=0

size=$(stat -c %s "$win32/app/tavimor.exe") || exit 2
awk -v s="$size" 'BEGIN {
  printf "size of tavimor.exe: %d bytes (%.2f MiB)   goal <= 2 MiB (2097152 bytes)  %s\n", s, s / 1048576, s <= 2097152 ? "met" : "MISSED"
  exit !(s <= 2097152)
}' || missed=1
echo
"$here/startup.sh" "$linux" "$win32" || missed=1
echo
"$here/gif-cpu.sh" "$linux" "$win32" || missed=1
echo
"$here/download.sh" "$linux" "$win32" || missed=1
exit "$missed"
