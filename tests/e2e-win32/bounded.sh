#!/usr/bin/env bash
# End-to-end: the real tavimor.exe under Wine on its own X server, looking up a number
# the classic service has no picture for (it answers an HTML page), so that the lookup is
# handed over to today's HTTPS service, which misbehaves:
#   silent  the tunnel opens, then the service says nothing
#   drip    the service sends its answer a byte a second
# The download holds the window; it must take input again within 20 s of the click: the
# clock line ticks again and a lookup after it shows its picture. Prints the time from the
# click to the first tick after the hold (the clock ticks each second, so the window was
# back at most a second before).
#   bounded.sh <win32 build dir> <stand-in dir> <artifact folder> silent|drip
set -euo pipefail

build=$(cd "$1" && pwd)
standinDir=$(cd "$2" && pwd)
mkdir -p "$3"
artifacts=$(cd "$3" && pwd)
check=$4
case "$check" in
silent) currentHow=silent-tunnel ;;
drip) currentHow=drip ;;
*) echo "usage: $0 <win32 build dir> <stand-in dir> <artifact folder> silent|drip" >&2; exit 2 ;;
esac
source=$(cd "$(dirname "$0")/../.." && pwd)
bound=20
# Through the emulated 32-bit route (qemu-i386) the program starts, asks and draws a few
# times slower: the checks' own waits for those are three times as long there; the bound
# on the program's hold is not.
slow=1
case "$(command -v wine)" in */wine32/wine) /usr/lib/wine/wine --version >/dev/null 2>&1 || slow=3 ;; esac

mkdir -p "$build/tests/e2e-win32"
xsWork=$(mktemp -d "$build/tests/e2e-win32/bounded-$check.XXXXXX")
# shellcheck source=scripts/lib/xsession.sh
source "$source/scripts/lib/xsession.sh"
# shellcheck source=scripts/lib/wineprivate.sh
source "$source/scripts/lib/wineprivate.sh"
trap 'xsStopAll; wpStop; rm -rf "$xsWork"' EXIT

fail() {
    echo "FAIL (bounded $check): $*" >&2
    [ -f "$xsWork/last.png" ] && cp "$xsWork/last.png" "$artifacts/bounded-$check-failed.png"
    for log in program standin xvfb wm; do
        [ -f "$xsWork/$log.log" ] && cp "$xsWork/$log.log" "$artifacts/bounded-$check-$log.log"
    done
    xsShowLogs
    exit 1
}

samples=$xsWork/samples
"$standinDir/make-samples" "$samples" >/dev/null
# Today's service has a picture for 60001 (if it ever answered) and for 60002.
mkdir -p "$samples/q1.qlogo.cn"
cp "$samples/10002.jpg" "$samples/q1.qlogo.cn/60001.jpg"
cp "$samples/10002.jpg" "$samples/q1.qlogo.cn/60002.jpg"
wpMake "$build" "$xsWork" || fail "no Wine prefix"
xsStartDisplay || fail "no X server"
wpStart
xsStartStandin "$standinDir/tavimor-standin" "$samples" --tls "$standinDir/test-ca" \
    --misbehave-classic html-page --misbehave-current "$currentHow" || fail "no stand-in"
mkdir -p "$xsWork/bin"
cat >"$xsWork/bin/tavimor" <<EOF
#!/bin/sh
exec "$source/scripts/lib/with-test-ca.sh" "$standinDir/test-ca/bundle.pem" wine "$build/app/tavimor.exe" "\$@"
EOF
chmod +x "$xsWork/bin/tavimor"
xsStartProgram "$xsWork/bin/tavimor" || fail "the program did not show its window"

clockNow() {
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2086
    xsCrop "$xsWork/last.png" "$1" $xsClockRect
}
clockDiffers() { clockNow "$2" && ! cmp -s <(convert-im6.q16 "$1" rgb:-) <(convert-im6.q16 "$2" rgb:-); }
tunnels() { grep -c '^CONNECT q1\.qlogo\.cn:443 ' "$xsWork/standin.log" || true; }

# The click, then the tunnel to today's service (the classic answer was handed over),
# then the clock standing still while the window is held, then its next tick.
# shellcheck disable=SC2046
xsTypeInto $(xsEditPoint avatar) 60001
clicked=$(date +%s%N)
# shellcheck disable=SC2046
xsClick $(xsViewPoint avatar)
tunnelled() { [ "$(tunnels)" -ge 1 ]; }
xsWaitFor $((10 * slow)) tunnelled || fail "no tunnel to today's service within $((10 * slow)) s of the click"
echo "click to tunnel ($check): $((($(date +%s%N) - clicked) / 1000000)) ms"
clockNow "$xsWork/held.png"
held() { ! clockDiffers "$xsWork/held.png" "$xsWork/still.png"; }
sleep 1.5
held || fail "the clock went on ticking: the window was not held by the download"
xsWaitFor $((bound + 5)) clockDiffers "$xsWork/held.png" "$xsWork/free.png" ||
    fail "the window did not take input again within $((bound + 5)) s"
backMs=$((($(date +%s%N) - clicked) / 1000000))
echo "click to input ($check): $backMs ms"
[ "$backMs" -le $((bound * 1000)) ] || fail "the window took input again $backMs ms after the click, over $bound s"
kill -0 "$xsProgramPid" 2>/dev/null || fail "the program ended"

# The window works: with today's service answering again, a lookup shows its picture.
xsStopProcess "$xsStandinPid"
: >"$xsWork/standin.out"
"$standinDir/tavimor-standin" --port "$xsPort" --folder "$samples" --tls "$standinDir/test-ca" \
    --misbehave-classic html-page >"$xsWork/standin.out" 2>>"$xsWork/standin.log" &
xsStandinPid=$!
xsWaitFor 10 grep -q '^listening on' "$xsWork/standin.out" || fail "the stand-in did not start again"
xsLookup avatar 60002
# shellcheck source=scripts/lib/expected-box.sh
source "$source/scripts/lib/expected-box.sh"
shows() {
    expectedBox "$samples/q1.qlogo.cn/60002.jpg" 0 "$xsWork/expected.png"
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2046
    xsCrop "$xsWork/last.png" "$xsWork/box.png" $(xsPictureRect avatar)
    awk -v d="$(difference "$xsWork/box.png" "$xsWork/expected.png")" 'BEGIN { exit !(d != "" && d < 0.06) }'
}
xsWaitFor $((30 * slow)) shows || fail "after the hold, a lookup of 60002 did not show its picture"
echo "ok ($check): the window took input again $backMs ms after the click, and the next lookup showed its picture"
