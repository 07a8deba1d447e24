#!/usr/bin/env bash
# The run command's demo where there is no display: the real program on an X server of
# its own (Xvfb with openbox), pointed at the stand-in picture service, used as a person
# would with xdotool: an avatar lookup, a group icon lookup (an animated GIF), an avatar
# lookup answered by today's HTTPS service (20001, when SAMPLES-DIR has
# q1.qlogo.cn/20001.*, as the run command makes it) and a save of the first avatar. The
# stand-in plays both services with the build's test authority (BUILD-DIR/standin/
# test-ca), which the program trusts through scripts/lib/with-test-ca.sh only.
# Writes into OUT:
#   window.png        the window with its frame
#   group-icon.gif    a short animated capture of the group icon box (three times its size)
#   saved-avatar.jpg  the saved avatar (byte for byte what the stand-in served)
# Exits 0 when every step worked; otherwise says which did not and exits 1.
# Given WIN32-BUILD-DIR, the program is the Windows one (its app/tavimor.exe) under Wine,
# in a prefix of the demo's own linked from that build's, with its wineserver on the
# demo's display; the stand-in still comes from BUILD-DIR.
#   scripts/demo-headless.sh BUILD-DIR SAMPLES-DIR OUT [WIN32-BUILD-DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(cd "$1" && pwd)
samples=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)
win32=""
[ -n "${4:-}" ] && win32=$(cd "$4" && pwd)
avatarNumber=10001 groupNumber=10010

xsWork=$(mktemp -d)
# shellcheck source=scripts/lib/xsession.sh
source scripts/lib/xsession.sh
# shellcheck source=scripts/lib/wineprivate.sh
source scripts/lib/wineprivate.sh
# shellcheck source=scripts/lib/expected-box.sh
source scripts/lib/expected-box.sh
stopWine() { [ -z "$win32" ] || wpStop; }
trap 'stopWine; xsStopAll; rm -rf "$xsWork"' EXIT

problems=()
step() { echo "-- $*"; }
problem() { echo "   did not work: $*" >&2; problems+=("$*"); }

xsStartDisplay
xsStartStandin "$build/standin/tavimor-standin" "$samples" --tls "$build/standin/test-ca"
echo "stand-in picture service on 127.0.0.1:$xsPort serving $samples"
export https_proxy="http://127.0.0.1:$xsPort"
withTestCa=(scripts/lib/with-test-ca.sh "$build/standin/test-ca/bundle.pem")
program=("$build/app/tavimor")
savedAs=$out/saved-avatar.jpg
if [ -n "$win32" ]; then
    wpMake "$win32" "$xsWork" || { echo "no Wine prefix" >&2; exit 1; }
    wpStart
    program=(wine "$win32/app/tavimor.exe")
    # The save dialog takes a Windows path: the same file through Wine's Z: drive.
    savedAs=$(winepath -w "$savedAs" 2>/dev/null)
fi
xsStartProgram "${withTestCa[@]}" "${program[@]}" || { xsShowLogs; exit 1; }

step "avatar lookup of $avatarNumber (JPEG)"
xsLookup avatar "$avatarNumber"
xsWaitFor 10 xsPictureShown avatar || problem "the avatar did not appear"

step "group icon lookup of $groupNumber (animated GIF)"
xsLookup group "$groupNumber"
xsWaitFor 10 xsPictureShown group || problem "the group icon did not appear"

step "saving the avatar"
rm -f "$out/saved-avatar.jpg"
if xsSave avatar "$savedAs"; then
    xsWaitFor 10 cmp -s "$out/saved-avatar.jpg" "$samples/$avatarNumber.jpg" ||
        problem "the saved file is not the served picture"
else
    problem "the save dialog did not come up"
fi

step "screenshot and animated capture"
sleep 0.5
xsWindowShot "$out/window.png"
frames=()
rect=$(xsPictureRect group)
started=$(date +%s%N)
for i in $(seq -w 0 15); do
    xsShot "$xsWork/frame.png"
    # shellcheck disable=SC2086
    xsCrop "$xsWork/frame.png" "$xsWork/box-$i.png" $rect
    frames+=("$xsWork/box-$i.png")
    sleep 0.1
done
# Each frame lasts as long as taking it took, so the capture plays at the real pace.
delay=$((($(date +%s%N) - started) / ${#frames[@]} / 10000000))
convert-im6.q16 -delay "$delay" -loop 0 "${frames[@]}" -scale 300% "$out/group-icon.gif"

currentAvatar=$(ls "$samples"/q1.qlogo.cn/20001.* 2>/dev/null | head -n 1 || true)
if [ -n "$currentAvatar" ]; then
    step "avatar lookup of 20001 (the classic service has no picture; today's HTTPS service has)"
    currentShown() {
        expectedBox "$currentAvatar" 0 "$xsWork/expected.png"
        xsShot "$xsWork/now.png" || return 1
        # shellcheck disable=SC2046
        xsCrop "$xsWork/now.png" "$xsWork/box.png" $(xsPictureRect avatar)
        awk -v d="$(difference "$xsWork/box.png" "$xsWork/expected.png")" 'BEGIN { exit !(d != "" && d < 0.06) }'
    }
    xsLookup avatar 20001
    xsWaitFor 15 currentShown || problem "the current service's avatar did not appear"
    grep -qxF "CONNECT q1.qlogo.cn:443 HTTP/1.1" "$xsWork/standin.log" ||
        problem "the current service was not asked (no tunnel in the stand-in's log)"
fi

step "closing with Esc"
timeout 5 xdotool windowactivate --sync "$xsWindow" >/dev/null 2>&1 || true
# shellcheck disable=SC2046
xsClick $(xsEditPoint avatar)
xdotool key Escape
status=0
if xsWaitFor 10 sh -c "! kill -0 $xsProgramPid 2>/dev/null"; then
    wait "$xsProgramPid" || status=$?
    xsProgramPid=""
    [ "$status" = 0 ] || problem "the program ended with exit code $status"
else
    problem "Esc did not close the window"
fi

echo
echo "screenshot of the window:        $out/window.png"
echo "capture of the group icon box:   $out/group-icon.gif"
[ -f "$out/saved-avatar.jpg" ] && echo "saved avatar:                    $out/saved-avatar.jpg"
if [ ${#problems[@]} -gt 0 ]; then
    xsShowLogs
    echo "the demo ran, but ${#problems[@]} step(s) did not work" >&2
    exit 1
fi
echo "the demo ran: every step worked"
