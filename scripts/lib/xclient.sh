# Every X client call with a time-out. Source it; then xdotool, xprop, xwininfo, xdpyinfo
# and import are shell functions that run the real command under `timeout`. A call that
# does not answer in $xcSeconds (default 10) means the X server is gone or wedged: the
# script fails at once (from a command substitution too), after running $xcOnHang (a
# command that prints the logs), instead of waiting for the test's own limit.
xcSeconds=${xcSeconds:-10}
xcOnHang=${xcOnHang:-true}

xcCall() {
    local rc=0
    timeout -k 2 "$xcSeconds" "$@" || rc=$?
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
        echo "X client call did not answer within ${xcSeconds} s: $*" >&2
        "$xcOnHang" >&2
        kill -s TERM $$
        exit 1
    fi
    return "$rc"
}

xdotool() { xcCall xdotool "$@"; }
xprop() { xcCall xprop "$@"; }
xwininfo() { xcCall xwininfo "$@"; }
xdpyinfo() { xcCall xdpyinfo "$@"; }
import() { xcCall import "$@"; }
