#!/usr/bin/env bash
# The real program on its own X server (Xvfb, 1024 x 768), bare or under openbox:
#   - a window titled "Tavimor" appears, its client area 227 x 239, at the centred place;
#   - a screenshot (kept in the artifact folder) shows the "查看" caption as two different
#     glyphs, not two equal boxes;
#   - dragging the window by a label moves it and keeps its client size;
#   - Esc closes it, the maker's page is handed to the opener exactly once, the exit code is 0;
#     under openbox, so does Alt+F4 on a second run.
#   window_smoke.sh <program> <artifact folder> bare|openbox
# Every wait is bounded; the X server, the window manager and the program are ended on
# any failure. The opener (xdg-open) is replaced by a stand-in that only records.
set -euo pipefail

program=$1
artifacts=$2
mode=$3
case "$mode" in bare|openbox) ;; *) echo "usage: $0 <program> <artifact folder> bare|openbox" >&2; exit 2 ;; esac

screenWidth=1024
screenHeight=768
clientWidth=227
clientHeight=239
# The outer frame's top-left corner is centred for the outer size 233 x 264 of the classic
# dialog frame. With no window manager there is no frame and the client area sits there;
# under openbox the frame is openbox's own (its extents), its corner at the same place.
expectedLeft=$(((screenWidth - 233) / 2))
expectedTop=$(((screenHeight - 264) / 2))

work=$(mktemp -d)
xvfbPid="" wmPid="" programPid=""

stopProcess() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  stopProcess "$programPid"
  stopProcess "$wmPid"
  stopProcess "$xvfbPid"
  rm -rf "$work"
}
trap cleanup EXIT

showLogs() {
  for log in program xvfb wm; do
    [ -s "$work/$log.log" ] && { echo "--- $log output:" >&2; tail -n 20 "$work/$log.log" >&2; }
  done
  return 0
}

# The X helpers: every X client call under a time-out, and the X server on a display
# number of its own (xsStartXvfb), as the end-to-end tests start it.
# shellcheck source=scripts/lib/xsession.sh
. "$(dirname "$0")/../../scripts/lib/xsession.sh"
xsWork=$work xsScreenWidth=$screenWidth xsScreenHeight=$screenHeight
xcOnHang=showLogs

fail() {
  echo "FAIL ($mode): $*" >&2
  showLogs
  exit 1
}

# Polls a command (at most $1 seconds) until it succeeds.
waitFor() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# ---- the X server
xsStartXvfb || fail "Xvfb did not start"
xvfbPid=$xsXvfbPid

if [ "$mode" = openbox ]; then
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wmPid=$!
  wmUp() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  waitFor 10 wmUp || fail "openbox did not start"
fi

# ---- the opener stand-in, and no configuration of the user's
mkdir -p "$work/bin" "$work/home" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
echo "\$*" >>"$work/opened"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
unset BROWSER
export QT_QPA_PLATFORM=xcb

# ---- start the program and find its window
"$program" >"$work/program.log" 2>&1 &
programPid=$!

window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tavimor$' 2>/dev/null | head -n 1) || true
[ -n "$window" ] || fail "no window titled Tavimor appeared within 15 s"

# Prints "left top width height" of the window's client area on the screen.
clientGeometry() {
  xwininfo -id "$window" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print x, y, w, h }'
}

read -r left top width height <<<"$(clientGeometry)"
echo "client area: ${width}x${height} at $left,$top"
[ "$width" = "$clientWidth" ] && [ "$height" = "$clientHeight" ] ||
  fail "client area is ${width}x${height}, expected ${clientWidth}x${clientHeight}"

frameLeft=0
frameTop=0
if [ "$mode" = openbox ]; then
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | cut -d= -f2 | tr -d ' ')
  echo "frame extents (left, right, top, bottom): $extents"
  frameLeft=$(cut -d, -f1 <<<"$extents")
  frameTop=$(cut -d, -f3 <<<"$extents")
fi
[ $((left - frameLeft)) = "$expectedLeft" ] && [ $((top - frameTop)) = "$expectedTop" ] ||
  fail "outer frame at $((left - frameLeft)),$((top - frameTop)), expected $expectedLeft,$expectedTop"

# ---- the screenshot: "查看" on viewAvatarButton (158, 10, 64 x 24) must be two real glyphs.
# A missing glyph is drawn as a box, the same for every character: two boxes have the same
# ink in every pixel row, whatever their sub-pixel places, while 查 and 看 do not.
shot="$artifacts/window-$mode.png"
mkdir -p "$artifacts"

# Prints the ink of the caption's left and right halves and how far apart the halves'
# row profiles are (0 alike .. 1 nothing in common).
captionInk() {
  convert-im6.q16 "$shot" -crop "58x18+$((left + 161))+$((top + 13))" +repage -colorspace Gray -depth 8 gray:- |
    od -An -tu1 -v -w58 | awk '
      { for (x = 1; x <= NF; x++) ink[NR, x] = 255 - $x; width = NF; height = NR }
      END {
        for (x = 1; x <= width; x++) for (y = 1; y <= height; y++) if (ink[y, x] > 60) { if (!first) first = x; last = x }
        if (!first) { print 0, 0, 0; exit }
        middle = (first + last) / 2
        for (y = 1; y <= height; y++) {
          for (x = first; x <= last; x++) if (x < middle) l[y] += ink[y, x]; else if (x > middle) r[y] += ink[y, x]
          leftInk += l[y]; rightInk += r[y]
        }
        if (leftInk == 0 || rightInk == 0) { print int(leftInk / 255), int(rightInk / 255), 0; exit }
        for (y = 1; y <= height; y++) { d = l[y] / leftInk - r[y] / rightInk; apart += d < 0 ? -d : d }
        printf "%d %d %.3f\n", leftInk / 255, rightInk / 255, apart / 2
      }'
}

captionDrawn() {
  import -window root "$shot" 2>/dev/null || return 1
  read -r leftInk rightInk apart <<<"$(captionInk)"
  [ "$leftInk" -ge 8 ] && [ "$rightInk" -ge 8 ]
}
waitFor 10 captionDrawn || fail "the 查看 caption is not drawn (ink $leftInk, $rightInk; screenshot: $shot)"
echo "查看 caption: ink $leftInk and $rightInk, row profiles $apart apart"
awk -v a="$apart" 'BEGIN { exit !(a >= 0.05) }' ||
  fail "the two glyphs of 查看 are alike: missing glyphs drawn as boxes? (screenshot: $shot)"

# ---- dragging by qqNumberLabel (8, 11, 44 x 24) moves the window
startX=$((left + 20))
startY=$((top + 23))
xdotool mousemove --sync "$startX" "$startY"
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --sync $((startX + step * 10)) $((startY + step * 7))
  sleep 0.05
done
xdotool mouseup 1
moved() {
  read -r movedLeft movedTop movedWidth movedHeight <<<"$(clientGeometry)"
  [ $((movedLeft - left)) -ge 58 ] && [ $((movedLeft - left)) -le 62 ] &&
    [ $((movedTop - top)) -ge 40 ] && [ $((movedTop - top)) -le 44 ]
}
waitFor 3 moved || fail "dragging by the label by 60,42 moved the client area from $left,$top to $movedLeft,$movedTop"
echo "after dragging by 60,42: client area ${movedWidth}x${movedHeight} at $movedLeft,$movedTop"
[ "$movedWidth" = "$clientWidth" ] && [ "$movedHeight" = "$clientHeight" ] ||
  fail "client area became ${movedWidth}x${movedHeight} after the drag"

# ---- Esc closes the window; the process ends with 0
if [ "$mode" = openbox ]; then
  timeout 5 xdotool windowactivate --sync "$window" || fail "cannot activate the window"
else
  timeout 5 xdotool windowfocus --sync "$window" || fail "cannot focus the window"
fi
xdotool key Escape
waitFor 10 sh -c "! kill -0 $programPid 2>/dev/null" || fail "Esc did not end the program within 10 s"
status=0
wait "$programPid" || status=$?
programPid=""
[ "$status" = 0 ] || fail "the program ended with exit code $status"

# The program starts the opener detached, and only returns from starting it once the opener
# runs: by now every opener it started is a running process or has written its record.
# Wait until none runs any more (the limit is only reached by a hang), then count.
openersGone() { ! pgrep -f -- "$work/bin/xdg-open" >/dev/null; }
checkOpenedOnce() {
  waitFor 60 openersGone || fail "the opener is still running after 60 s"
  local opened=0
  [ -f "$work/opened" ] && opened=$(wc -l <"$work/opened")
  [ "$opened" = 1 ] || fail "$1: the maker's page was handed to the opener $opened times, expected exactly once"
  [ "$(cat "$work/opened")" = "https://orvinta.example/" ] ||
    fail "$1: the opener was handed \"$(cat "$work/opened")\", expected https://orvinta.example/"
  echo "$1: opener called once with: $(cat "$work/opened")"
}
checkOpenedOnce Esc

# ---- under openbox, Alt+F4 (the window manager's close) on a second run: the same once
if [ "$mode" = openbox ]; then
  rm -f "$work/opened"
  "$program" >>"$work/program.log" 2>&1 &
  programPid=$!
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Tavimor$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || fail "no window titled Tavimor appeared on the second run within 15 s"
  timeout 5 xdotool windowactivate --sync "$window" || fail "cannot activate the window"
  xdotool key alt+F4
  waitFor 30 sh -c "! kill -0 $programPid 2>/dev/null" || fail "Alt+F4 did not end the program within 30 s"
  status=0
  wait "$programPid" || status=$?
  programPid=""
  [ "$status" = 0 ] || fail "after Alt+F4 the program ended with exit code $status"
  checkOpenedOnce Alt+F4
fi
echo "PASS ($mode): screenshot in $shot"
