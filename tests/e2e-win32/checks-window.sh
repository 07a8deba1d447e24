# Checks of the window itself (sourced by e2e-win32.sh after session.sh): the clock line,
# the reminder box, dragging, Esc, and the command line's boxes.

checkClock() {
    local red
    clockNow "$xsWork/clock-0.png"
    xsWaitFor 3 clockDiffers "$xsWork/clock-0.png" "$xsWork/clock-1.png" || fail "the clock line did not change within 3 s"
    xsWaitFor 3 clockDiffers "$xsWork/clock-1.png" "$xsWork/clock-2.png" || fail "the clock line changed once but not again"
    red=$(convert-im6.q16 "$xsWork/clock-2.png" -fx 'r > 0.6 && g < 0.4 && b < 0.4' -format '%[fx:mean*w*h]' info:)
    awk -v n="$red" 'BEGIN { exit !(n >= 20) }' || fail "the clock line has no red text ($red red pixels)"
    echo "ok: the clock line changed twice a tick apart ($red red pixels)"
}

# The program started again, with a wineserver of its own, under a wall clock libfaketime
# stops at $1; waits for the clock line to show a time (its first tick), then shoots it to
# $2. The monotonic clock keeps running: stopped too, Wine's timers never fire (the
# window showed its caption alone).
startUnderStoppedClock() {
    wpStop
    xsStopProcess "$xsProgramPid"
    # The objects libfaketime made in the program's first process, left under 64-bit Wine.
    rm -f "/dev/shm/sem.faketime_sem_$xsProgramPid" "/dev/shm/faketime_shm_$xsProgramPid"
    cat >"$xsWork/bin/tavimor" <<EOF
#!/bin/sh
export FAKETIME='$1' FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
exec wine "$build/app/tavimor.exe"
EOF
    xsStartProgram "$xsWork/bin/tavimor" || fail "no window under a clock stopped at $1"
    xsWaitFor 10 clockShowsTime "$2" || fail "the clock line shows no time under a clock stopped at $1"
}

# True when the clock line has red text right of its caption ("现在时间：" ends before x 80).
clockShowsTime() {
    local red
    clockNow "$1" || return 1
    red=$(convert-im6.q16 "$1" -crop 121x16+100+0 +repage -fx 'r > 0.6 && g < 0.4 && b < 0.4' \
        -format '%[fx:mean*w*h]' info:)
    awk -v n="$red" 'BEGIN { exit !(n >= 10) }'
}

checkFakedClock() {
    local lib
    for lib in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/i386-linux-gnu/faketime/libfaketime.so.1; do
        [ -f "$lib" ] || { echo "SKIP (fakedclock): no $lib (scripts/install-deps.sh installs it)"; exit 77; }
    done
    startUnderStoppedClock "2030-01-02 03:04:05" "$xsWork/first-0.png"
    # Three ticks later the stopped clock shows the very same pixels.
    sleep 3
    clockNow "$xsWork/first-1.png"
    cmp -s <(convert-im6.q16 "$xsWork/first-0.png" rgb:-) <(convert-im6.q16 "$xsWork/first-1.png" rgb:-) ||
        fail "the clock line changed under a stopped clock"
    startUnderStoppedClock "2031-06-07 08:09:10" "$xsWork/second.png"
    cmp -s <(convert-im6.q16 "$xsWork/first-0.png" rgb:-) <(convert-im6.q16 "$xsWork/second.png" rgb:-) &&
        fail "the clock line is the same under clocks stopped at two dates"
    wpStop
    xsStopProcess "$xsProgramPid"
    rm -f "/dev/shm/sem.faketime_sem_$xsProgramPid" "/dev/shm/faketime_shm_$xsProgramPid"
    echo "ok: a stopped clock's line stands still for three ticks, and two dates show two lines"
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
    # The box lay under the reminder: wait for the window to draw it again.
    emptyBox() { ! xsPictureShown avatar; }
    xsWaitFor 5 emptyBox || fail "the avatar box shows a picture after an empty lookup"
    # The window takes input again: a lookup works.
    xsLookup avatar 10001
    xsWaitFor 10 xsPictureShown avatar || fail "no lookup after the reminder box was dismissed"
    echo "ok: OK dismisses it, nothing was requested, and the window works on"
}

# A left press and move on each of: the background, a label, a group box's frame and a
# picture box (client points) drags the window by the pointer's move.
checkDrag() {
    local row name x y left top w h left2 top2
    for row in "background 10 120" "clockLabel 200 202" "groupIconFrame 121 150" "avatarPicture 66 118"; do
        read -r name x y <<<"$row"
        read -r left top w h <<<"$(xsClientGeometry)"
        xdotool mousemove --sync $((left + x)) $((top + y)) mousedown 1
        for step in 1 2 3 4 5 6; do
            xdotool mousemove --sync $((left + x + 10 * step)) $((top + y + 7 * step))
        done
        xdotool mouseup 1
        moved() { read -r left2 top2 w h <<<"$(xsClientGeometry)"; [ "$left2" != "$left" ] || [ "$top2" != "$top" ]; }
        xsWaitFor 5 moved || fail "the window did not move when dragged by the $name"
        [ "$((left2 - left))" = 60 ] && [ "$((top2 - top))" = 42 ] ||
            fail "dragged by the $name, the window moved by ($((left2 - left)), $((top2 - top))), not by the pointer's (60, 42)"
        echo "ok: dragging by the $name moved the window by (60, 42)"
    done
}

checkClose() {
    timeout 5 xdotool windowactivate --sync "$xsWindow" >/dev/null 2>&1 || true
    # shellcheck disable=SC2046
    xsClick $(xsEditPoint avatar)
    # Esc goes to the window with the focus: on a slow start it may not be ours yet.
    windowFocused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$xsWindow" ]; }
    xsWaitFor 10 windowFocused || fail "the window does not have the focus"
    xdotool key Escape
    xsWaitFor 10 sh -c "! kill -0 $xsProgramPid 2>/dev/null" || fail "Esc did not end the program within $((10 * e2eSlow)) s"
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

# Starts the program with the arguments, waits for a box titled $1 (the arguments
# follow it), presses Return and prints the exit code; fails when a main window shows.
boxThenExit() {
    local title=$1 box status=0 pid windows
    shift
    windows=$(xdotool search --onlyvisible --name '^Tavimor$' 2>/dev/null | wc -l)
    "$xsWork/bin/tavimor" "$@" >>"$xsWork/program.log" 2>&1 &
    pid=$!
    box=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) || true
    [ -n "$box" ] || { xsStopProcess "$pid"; fail "$*: no box titled '$title'"; }
    timeout 5 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    boxFocused() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$title" ]; }
    xsWaitFor 5 boxFocused || { xsStopProcess "$pid"; fail "$*: the box does not have the focus"; }
    xdotool key Return
    xsWaitFor 10 sh -c "! kill -0 $pid 2>/dev/null" || { xsStopProcess "$pid"; fail "$*: the program did not end"; }
    wait "$pid" || status=$?
    [ "$(xdotool search --onlyvisible --name '^Tavimor$' 2>/dev/null | wc -l)" = "$windows" ] ||
        fail "$*: a main window came up"
    echo "$status"
}

checkOptions() {
    local status
    status=$(boxThenExit "Tavimor - usage" --help)
    [ "$status" = 0 ] || fail "--help ended with $status, not 0"
    echo "ok: --help shows the usage box and exits 0"
    status=$(boxThenExit "Tavimor - command line" --service=fast)
    [ "$status" = 2 ] || fail "--service=fast ended with $status, not 2"
    status=$(TAVIMOR_SERVICE=nonsense boxThenExit "Tavimor - command line")
    [ "$status" = 2 ] || fail "TAVIMOR_SERVICE=nonsense ended with $status, not 2"
    echo "ok: a wrong --service or TAVIMOR_SERVICE shows the error box and exits 2"
}
