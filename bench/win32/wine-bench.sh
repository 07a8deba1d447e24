# Shared by the Windows benchmarks: source it after `set -euo pipefail` with `work` set to
# an empty folder of the run's own.
#   wbPrefix WIN32-BUILD-DIR   a Wine prefix in $work (linked from the build's) with its
#                              wineserver and desktop on $DISPLAY (or none), kept up
#                              between runs, so each run pays for its program alone
#   wbXvfb                     a bare X server (no window manager, flat root); DISPLAY
#   wbStop                     ends the prefix's programs and server, and the X server
# An opener that does nothing stands in for xdg-open (the program opens the maker's page
# when it closes).
wbRoot=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=scripts/lib/wineprivate.sh
source "$wbRoot/scripts/lib/wineprivate.sh"
wbXvfbPid=""

wbPrefix() {
    wpMake "$1" "$work" || { echo "no Wine prefix" >&2; return 1; }
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
    export PATH="$work/bin:$PATH"
    unset BROWSER http_proxy https_proxy no_proxy
    wpStart
}

wbXvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    wbXvfbPid=$!
    for _ in $(seq 100); do grep -q '[0-9]' "$work/display" && break; sleep 0.1; done
    grep -q '[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
}

wbStop() {
    wpStop
    if [ -n "$wbXvfbPid" ]; then
        kill "$wbXvfbPid" 2>/dev/null || true
        wait "$wbXvfbPid" 2>/dev/null || true
        wbXvfbPid=""
    fi
}

# The median of column $2 of file $1.
wbMedian() {
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
