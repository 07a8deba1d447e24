#!/usr/bin/env bash
# End to end with services that misbehave slowly: the real program on its own X server
# (Xvfb with openbox), driven with xdotool, the stand-in playing both services with the
# build's test authority (trusted through scripts/lib/with-test-ca.sh):
#   paused  a classic picture resting 7 s halfway is shown whole and saved whole, and
#           today's service is not asked
#   silent  today's service opens its tunnel and then says nothing: the lookup ends and
#           the window takes input again within 20 s of the click
#   drip    today's service sends its answer a byte a second: the same
# For silent and drip the box first shows a picture; the lookup of a number the classic
# service answers with a page ends when that box changes, the moment the window takes
# input again. The time from the click is printed ("click to input: N ms").
#   e2e_bounded.sh <build dir> <artifact folder> paused|silent|drip
# Run it inside scripts/in-loopback-netns.sh.
set -euo pipefail

check=$3
case "$check" in paused | silent | drip) ;; *)
    echo "usage: $0 <build dir> <artifact folder> paused|silent|drip" >&2
    exit 2
    ;;
esac
checkName="bounded $check"
# shellcheck source=tests/e2e/tls-session.sh
source "$(dirname "$0")/tls-session.sh"

# 20001: a page on the classic service, a picture on today's.
mkdir -p "$samples/q1.qlogo.cn"
cp "$samples/10011.png" "$samples/q1.qlogo.cn/20001.png"
echo "<html><body>no face for 20001</body></html>" >"$samples/20001.html"

misbehaviour=()
case "$check" in
paused) misbehaviour=(--misbehave-classic paused-body) ;;
silent) misbehaviour=(--misbehave-current silent-tunnel) ;;
drip) misbehaviour=(--misbehave-current drip) ;;
esac

tlsSessionStart "${misbehaviour[@]}"

milliseconds() { date +%s%3N; }

checkPaused() {
    local start took saved=$xsWork/saved-avatar.jpg
    start=$(milliseconds)
    xsLookup avatar 10001
    xsWaitFor 25 boxShows avatar "$samples/10001.jpg" ||
        fail "the resting picture is not shown whole (difference $lastDifference)"
    took=$(($(milliseconds) - start))
    [ "$took" -ge 7000 ] || fail "shown after $took ms: the stand-in did not rest 7 s"
    echo "ok: the picture resting 7 s halfway is shown whole after $took ms"
    ! grep -q '^CONNECT ' "$xsWork/standin.log" || fail "today's service was asked for a classic picture"
    xsSave avatar "$saved" || fail "pressing the avatar save button brought up no dialog"
    xsWaitFor 10 cmp -s "$saved" "$samples/10001.jpg" ||
        fail "the saved avatar is not byte for byte 10001.jpg ($(stat -c %s "$saved" 2>/dev/null || echo no) bytes)"
    echo "ok: saved whole, $(stat -c %s "$saved") bytes"
}

checkHeldByToday() {
    local start took
    xsLookup avatar 10001
    xsWaitFor 15 boxShows avatar "$samples/10001.jpg" || fail "10001 is not shown first (difference $lastDifference)"
    start=$(milliseconds)
    xsLookup avatar 20001
    # The classic answer is a page: once the lookup ends the box no longer shows 10001.
    avatarChanged() { ! boxShows avatar "$1"; }
    xsWaitFor 30 avatarChanged "$samples/10001.jpg" ||
        fail "the window took no input for 30 s after the click"
    took=$(($(milliseconds) - start))
    grep -q '^CONNECT q1.qlogo.cn:443 ' "$xsWork/standin.log" || fail "today's service was not asked"
    echo "click to input: $took ms"
    [ "$took" -lt 20000 ] || fail "the window took input again only $took ms after the click"
    echo "ok: today's service $check: the window takes input again $took ms after the click"
}

case "$check" in
paused) checkPaused ;;
silent | drip)
    checkHeldByToday
    ;;
esac
xsShot "$artifacts/bounded-$check-last.png" 2>/dev/null || true
echo "PASS (bounded $check)"
