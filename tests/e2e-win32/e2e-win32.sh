#!/usr/bin/env bash
# End-to-end checks of the real tavimor.exe under Wine, on its own X server (Xvfb with
# openbox), driven with xdotool as a person would, against the stand-in picture service:
#   lookup    a JPEG avatar (10001) shows in its box, pixel for pixel as the sample drawn
#             where the box puts it; the animated GIF group icon (10010) shows and changes
#   reminder  "查看" with an empty number box brings up the "提醒" box, sends nothing and
#             leaves the picture box empty; OK dismisses it
#   drag      pressing on the window's background and moving drags the window along
#   close     Esc ends the program with exit code 0 and the maker's page opened once
#   e2e-win32.sh <win32 build dir> <stand-in dir> <artifact folder> lookup|reminder|drag|close
# Each run has a Wine prefix of its own, linked from the build's, with its own wineserver
# on this run's display (scripts/lib/wineprivate.sh). The shell's
# opener for web pages is winebrowser, which hands the address to xdg-open: the session's
# recording xdg-open writes each call to $xsWork/opened.
set -euo pipefail

build=$(cd "$1" && pwd)
standinDir=$(cd "$2" && pwd)
mkdir -p "$3"
artifacts=$(cd "$3" && pwd)
check=$4
case "$check" in lookup | reminder | drag | close) ;; *)
    echo "usage: $0 <win32 build dir> <stand-in dir> <artifact folder> lookup|reminder|drag|close" >&2
    exit 2
    ;;
esac
source=$(cd "$(dirname "$0")/../.." && pwd)

mkdir -p "$build/tests/e2e-win32"
xsWork=$(mktemp -d "$build/tests/e2e-win32/$check.XXXXXX")
# shellcheck source=scripts/lib/xsession.sh
source "$source/scripts/lib/xsession.sh"
# shellcheck source=scripts/lib/wineprivate.sh
source "$source/scripts/lib/wineprivate.sh"
trap 'xsStopAll; wpStop; rm -rf "$xsWork"' EXIT

fail() {
    echo "FAIL ($check): $*" >&2
    [ -f "$xsWork/last.png" ] && cp "$xsWork/last.png" "$artifacts/$check-failed.png"
    xsShowLogs
    exit 1
}

# ---- Wine: a prefix of this run's own and its server on this run's display

startWine() {
    wpStart
    cat >"$xsWork/bin/tavimor" <<EOF
#!/bin/sh
exec wine "$build/app/tavimor.exe"
EOF
    chmod +x "$xsWork/bin/tavimor"
}

samples=$xsWork/samples
"$standinDir/make-samples" "$samples" >/dev/null
wpMake "$build" "$xsWork" || fail "no Wine prefix"
xsStartDisplay || fail "no X server"
startWine
xsStartStandin "$standinDir/tavimor-standin" "$samples" || fail "no stand-in"
started=$(date +%s%N)
xsStartProgram "$xsWork/bin/tavimor" || fail "the program did not show its window"
echo "window up $((($(date +%s%N) - started) / 1000000)) ms after the start"

# ---- pixels of a picture box

boxNow() {
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2046
    xsCrop "$xsWork/last.png" "$2" $(xsPictureRect "$1")
}

# The 100 x 100 sample reduced into the 70 x 54 box: 54 x 54, centred, over white.
expectedJpegBox() {
    convert-im6.q16 "$samples/10001.jpg" -resize 54x54! -background white -gravity NorthWest \
        -extent 70x54-8-0 "$xsWork/expected.png"
}

# Normalised root-mean-square difference of two pictures (0 same .. 1).
difference() {
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p'
}

lastDifference=""
boxShowsJpeg() {
    boxNow avatar "$xsWork/box.png" || return 1
    lastDifference=$(difference "$xsWork/box.png" "$xsWork/expected.png")
    awk -v d="$lastDifference" 'BEGIN { exit !(d != "" && d < 0.06) }'
}

requestCount() { grep -c '^GET ' "$xsWork/standin.log" || true; }

# ---- the checks

checkLookup() {
    expectedJpegBox
    xsLookup avatar 10001
    xsWaitFor 10 boxShowsJpeg || fail "the avatar box does not show 10001.jpg (difference $lastDifference)"
    echo "ok: the JPEG avatar shows (difference $lastDifference)"
    grep -q '^GET http://face1.qun.qq.com\(:80\)\?/cgi/svr/face/getface?type=1&me=[0-9]*&uin=10001 HTTP/1.0' \
        "$xsWork/standin.log" || fail "no avatar request reached the stand-in"

    xsLookup group 10010
    xsWaitFor 10 xsPictureShown group || fail "the group box shows only its background"
    boxNow group "$xsWork/gif-first.png"
    local first seen
    first=$(md5sum <"$xsWork/gif-first.png")
    changed() { boxNow group "$xsWork/gif-now.png" && seen=$(md5sum <"$xsWork/gif-now.png") && [ "$seen" != "$first" ]; }
    xsWaitFor 5 changed || fail "the GIF box did not change within 5 s"
    echo "ok: the animated GIF shows and changes"
    boxShowsJpeg || fail "the group lookup changed the avatar box (difference $lastDifference)"
}

checkReminder() {
    xsClick "$(xsEditPoint avatar | cut -d' ' -f1)" "$(xsEditPoint avatar | cut -d' ' -f2)"
    xdotool key --clearmodifiers ctrl+a BackSpace
    local before box
    before=$(requestCount)
    # shellcheck disable=SC2046
    xsClick $(xsViewPoint avatar)
    box=$(timeout 10 xdotool search --sync --onlyvisible --name '^提醒$' 2>/dev/null | head -n 1) || true
    [ -n "$box" ] || fail "no reminder box titled 提醒 came up"
    echo "ok: the reminder box came up"
    xsShot "$artifacts/reminder.png" || true
    [ "$(requestCount)" = "$before" ] || fail "an empty number sent a request"
    # Wine may map the box's X window afresh once it is up: the key goes to whatever
    # has the focus, once a window of that title has it.
    reminderFocused() {
        local focused
        focused=$(xdotool getwindowfocus getwindowname 2>/dev/null) || return 1
        [ "$focused" = 提醒 ]
    }
    xsWaitFor 5 reminderFocused || fail "the reminder box does not have the focus"
    xdotool key Return
    gone() { [ -z "$(xdotool search --onlyvisible --name '^提醒$' 2>/dev/null)" ]; }
    xsWaitFor 5 gone || fail "OK did not dismiss the reminder box"
    ! xsPictureShown avatar || fail "the avatar box shows a picture after an empty lookup"
    # The window takes input again: a lookup works.
    xsLookup avatar 10001
    xsWaitFor 10 xsPictureShown avatar || fail "no lookup after the reminder box was dismissed"
    echo "ok: OK dismisses it, nothing was requested, and the window works on"
}

checkDrag() {
    local left top w h left2 top2
    read -r left top w h <<<"$(xsClientGeometry)"
    # A point of the background: left of the group boxes, under the number rows.
    xdotool mousemove --sync $((left + 10)) $((top + 120)) mousedown 1
    for step in 1 2 3 4 5 6; do
        xdotool mousemove --sync $((left + 10 + 10 * step)) $((top + 120 + 7 * step))
    done
    xdotool mouseup 1
    moved() { read -r left2 top2 w h <<<"$(xsClientGeometry)"; [ "$left2" != "$left" ] || [ "$top2" != "$top" ]; }
    xsWaitFor 5 moved || fail "the window did not move when dragged by its background"
    [ "$((left2 - left))" = 60 ] && [ "$((top2 - top))" = 42 ] ||
        fail "the window moved by ($((left2 - left)), $((top2 - top))), not by the pointer's (60, 42)"
    echo "ok: dragging by the background moved the window by (60, 42)"
}

checkClose() {
    timeout 5 xdotool windowactivate --sync "$xsWindow" >/dev/null 2>&1 || true
    # shellcheck disable=SC2046
    xsClick $(xsEditPoint avatar)
    xdotool key Escape
    xsWaitFor 10 sh -c "! kill -0 $xsProgramPid 2>/dev/null" || fail "Esc did not end the program within 10 s"
    local status=0 opened
    wait "$xsProgramPid" || status=$?
    xsProgramPid=""
    [ "$status" = 0 ] || fail "the program ended with exit code $status"
    # winebrowser starts the opener detached: wait for its record, then give a second call time.
    xsWaitFor 10 test -s "$xsWork/opened" || fail "the maker's page was not opened"
    sleep 1
    opened=$(wc -l <"$xsWork/opened")
    [ "$opened" = 1 ] || fail "the maker's page was opened $opened times: $(tr '\n' ' ' <"$xsWork/opened")"
    [ "$(cat "$xsWork/opened")" = "https://orvinta.example/" ] ||
        fail "the opener was given '$(cat "$xsWork/opened")', not the maker's page"
    echo "ok: exit code 0 and one opening of $(cat "$xsWork/opened")"
}

case "$check" in
lookup) checkLookup ;;
reminder) checkReminder ;;
drag) checkDrag ;;
close) checkClose ;;
esac
