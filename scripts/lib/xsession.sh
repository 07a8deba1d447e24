# The real program on its own X server, driven as a person would: shared by the run
# command's display-less demo (scripts/run.sh) and the end-to-end tests (tests/e2e/).
# Source it after `set -euo pipefail`, set xsWork to an empty folder, then:
#   xsStartDisplay             Xvfb (1024 x 768) with openbox; DISPLAY is exported
#   xsStartStandin STANDIN FOLDER [OPTION...]  the stand-in picture service; sets xsPort
#   xsStartProgram PROGRAM [ARG...]  the program (or `wine tavimor.exe`) through the
#                              stand-in; sets xsProgramPid, xsWindow
#   xsStopAll                  ends everything started here (also called by the EXIT trap)
# The page opener (xdg-open) is replaced by one that records each call in $xsWork/opened,
# and the program sees a fresh home folder, so nothing of the user's is read or changed.
# Coordinates given to the helpers are in the window's client area.

xsLibDir=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=scripts/lib/xclient.sh
. "$xsLibDir/xclient.sh"
xcOnHang=xsShowLogs

xsXvfbPid="" xsWmPid="" xsStandinPid="" xsProgramPid="" xsWindow="" xsPort=""
xsScreenWidth=1024
xsScreenHeight=768

xsStopProcess() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

xsStopAll() {
    xsStopProcess "$xsProgramPid"
    xsStopProcess "$xsStandinPid"
    xsStopProcess "$xsWmPid"
    xsStopProcess "$xsXvfbPid"
    xsProgramPid="" xsStandinPid="" xsWmPid="" xsXvfbPid=""
}

# Prints the last lines of every log kept in the work folder.
xsShowLogs() {
    for log in program standin xvfb wm; do
        [ -s "$xsWork/$log.log" ] && { echo "--- $log output:" >&2; tail -n 20 "$xsWork/$log.log" >&2; }
    done
    return 0
}

# Polls a command until it succeeds, for at most $1 seconds of the clock.
xsWaitFor() {
    local deadline=$((SECONDS + $1))
    shift
    while true; do
        "$@" && return 0
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

xsWindowManagerUp() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# True once the X server of $xsXvfbPid holds the lock of display $1 and answers there,
# or has ended.
xsXvfbSettled() {
    ! kill -0 "$xsXvfbPid" 2>/dev/null && return 0
    [ "$(tr -dc '0-9' 2>/dev/null <"/tmp/.X$1-lock")" = "$xsXvfbPid" ] && xdpyinfo >/dev/null 2>&1
}

# Xvfb on a display number of its own. Not -displayfd: every loopback namespace has
# abstract sockets of its own, so there it picks :0 in each run, without a lock file, and
# runs side by side share /tmp/.X11-unix/X0 and the compiled keymap (a server then dies
# or a client reaches no server). A number named outright is guarded by /tmp/.XN-lock,
# across namespaces too: a server finding it taken ends at once, and the next is tried.
# -noreset: the probe that it answers is its first client, and a server that resets when
# its last client leaves refuses the next one (openbox) for a moment.
xsStartXvfb() {
    local number
    for number in $(shuf -i 100-29999 -n 10); do
        Xvfb ":$number" -screen 0 "${xsScreenWidth}x${xsScreenHeight}x24" -nolisten tcp -br -noreset \
            >"$xsWork/xvfb.log" 2>&1 &
        xsXvfbPid=$!
        export DISPLAY=":$number"
        xsWaitFor 30 xsXvfbSettled "$number" && kill -0 "$xsXvfbPid" 2>/dev/null && return 0
        xsStopProcess "$xsXvfbPid"
        xsXvfbPid=""
    done
    echo "Xvfb did not start" >&2
    return 1
}

xsStartDisplay() {
    xsStartXvfb || return 1
    openbox --sm-disable >"$xsWork/wm.log" 2>&1 &
    xsWmPid=$!
    # On a loaded machine openbox may take many seconds: wait for it to announce itself
    # while it runs, up to a minute.
    wmUp() { xsWindowManagerUp || ! kill -0 "$xsWmPid" 2>/dev/null; }
    xsWaitFor 60 wmUp && xsWindowManagerUp ||
        { echo "openbox did not start" >&2; return 1; }

    mkdir -p "$xsWork/bin" "$xsWork/home" "$xsWork/config" "$xsWork/data" "$xsWork/runtime"
    chmod 700 "$xsWork/runtime"
    cat >"$xsWork/bin/xdg-open" <<EOF
#!/bin/sh
echo "\$*" >>"$xsWork/opened"
EOF
    chmod +x "$xsWork/bin/xdg-open"
    export PATH="$xsWork/bin:$PATH" HOME="$xsWork/home" XDG_CONFIG_HOME="$xsWork/config"
    export XDG_DATA_HOME="$xsWork/data" XDG_RUNTIME_DIR="$xsWork/runtime" QT_QPA_PLATFORM=xcb
    unset BROWSER
}

xsStartStandin() {
    local standin=$1 folder=$2
    "$standin" --port 0 --folder "$folder" "${@:3}" >"$xsWork/standin.out" 2>"$xsWork/standin.log" &
    xsStandinPid=$!
    xsPort=""
    for _ in $(seq 100); do
        xsPort=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$xsWork/standin.out")
        [ -n "$xsPort" ] && return 0
        sleep 0.05
    done
    echo "the stand-in picture service did not start" >&2
    return 1
}

xsStartProgram() {
    # https_proxy too (unless set already): a lookup handed over to the HTTPS service
    # reaches the stand-in, never a real host.
    http_proxy="http://127.0.0.1:$xsPort" https_proxy="${https_proxy:-http://127.0.0.1:$xsPort}" no_proxy="" \
        "$@" >"$xsWork/program.log" 2>&1 &
    xsProgramPid=$!
    xsWindow=$(timeout "${xsWindowWait:-60}" xdotool search --sync --onlyvisible --name '^Tavimor$' 2>/dev/null | head -n 1) || true
    [ -n "$xsWindow" ] || { echo "no window titled Tavimor appeared within ${xsWindowWait:-60} s" >&2; return 1; }
    timeout 5 xdotool windowactivate --sync "$xsWindow" >/dev/null 2>&1 || true
}

# Prints "left top width height" of the window's client area on the screen.
xsClientGeometry() {
    xwininfo -id "$xsWindow" | awk '
        /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
        END { print x, y, w, h }'
}

# Clicks the left button at a point of the client area.
xsClick() {
    local left top width height
    read -r left top width height <<<"$(xsClientGeometry)"
    xdotool mousemove --sync $((left + $1)) $((top + $2)) click 1
}

# Clicks into the number box at client point ($1, $2), selects all and types $3 key by key.
xsTypeInto() {
    xsClick "$1" "$2"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 20 -- "$3"
}

# Writes a screenshot of the whole screen.
xsShot() { import -window root "$1" 2>/dev/null; }

# Cuts the client rectangle ($3, $4, $5 x $6) out of screenshot $1 into $2.
xsCrop() {
    local left top width height
    read -r left top width height <<<"$(xsClientGeometry)"
    convert-im6.q16 "$1" -crop "${5}x${6}+$((left + $3))+$((top + $4))" +repage "$2"
}

# The window's active-window id as openbox sees it.
xsActiveWindow() { xdotool getactivewindow 2>/dev/null || true; }

# The places of the controls in the client area, by kind (avatar or group).
xsEditPoint() { case $1 in avatar) echo "104 22" ;; group) echo "104 54" ;; esac; }
xsViewPoint() { case $1 in avatar) echo "190 22" ;; group) echo "190 54" ;; esac; }
xsSavePoint() { case $1 in avatar) echo "66 176" ;; group) echo "163 176" ;; esac; }
# Inside the picture box's one-pixel border: left top width height.
xsPictureRect() { case $1 in avatar) echo "32 91 70 54" ;; group) echo "128 91 70 54" ;; esac; }
xsClockRect="4 194 221 16"

# Types $2 into the kind's number box and presses its "查看" button.
xsLookup() {
    # shellcheck disable=SC2046
    xsTypeInto $(xsEditPoint "$1") "$2"
    # shellcheck disable=SC2046
    xsClick $(xsViewPoint "$1")
}

# Presses the kind's save button, waits for the save dialog to take the focus, pastes the
# path $2 into its name box and confirms once the dialog has taken the pasted text. Fails
# when no dialog comes up, or the paste is not taken, within 10 s.
# Typed key by key, characters missing from the keymap (Chinese ones) are lost under Wine:
# xdotool binds each to a spare key for the moment of the keystroke, Wine rereads the keymap
# when told of the change, and by then the binding may be gone again. So the path goes
# through the clipboard, whose owner notes each request (scripts/lib/clipboard-owner.py).
# Wine reads what the clipboard holds as soon as its owner changes and the text itself at
# the paste; pasted before it has seen the new owner, the name box gets nothing. Sessions of
# such a program set xsClipboardWatched=1, and the save button is pressed only once the
# program has seen the offer.
xsClipboardWatched=${xsClipboardWatched:-0}
xsSave() {
    local owner status=0 ready=$xsWork/clipboard.ready requests=$xsWork/clipboard.requests
    rm -f "$ready" "$requests"
    python3 "$xsLibDir/clipboard-owner.py" "$2" "$ready" "$requests" >/dev/null 2>&1 &
    owner=$!
    xsSaveThroughDialog "$1" "$ready" "$requests" || status=$?
    xsStopProcess "$owner"
    return $status
}

xsSaveThroughDialog() {
    local before requests=$3
    clipboardAsked() { grep -qx "$1" "$requests" 2>/dev/null; }
    xsWaitFor 10 test -e "$2" || { echo "the name could not be put on the clipboard" >&2; return 1; }
    if [ "$xsClipboardWatched" = 1 ]; then
        xsWaitFor 10 clipboardAsked targets || { echo "the program did not see the clipboard's new owner" >&2; return 1; }
    fi
    before=$(xsActiveWindow)
    # shellcheck disable=SC2046
    xsClick $(xsSavePoint "$1")
    dialogUp() { local now; now=$(xsActiveWindow); [ -n "$now" ] && [ "$now" != "$xsWindow" ] && [ "$now" != "$before" ]; }
    xsWaitFor 10 dialogUp || { echo "no save dialog came up" >&2; return 1; }
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    xdotool key --clearmodifiers ctrl+v
    xsWaitFor 10 clipboardAsked text || { echo "the save dialog did not take the pasted name" >&2; return 1; }
    xdotool key Return
}

# Writes a screenshot of the window with its frame to $1.
xsWindowShot() {
    local left top width height extents fl fr ft fb shot=$xsWork/whole.png
    read -r left top width height <<<"$(xsClientGeometry)"
    extents=$(xprop -id "$xsWindow" _NET_FRAME_EXTENTS 2>/dev/null | cut -s -d= -f2 | tr -d ' ')
    IFS=, read -r fl fr ft fb <<<"${extents:-0,0,0,0}"
    xsShot "$shot"
    convert-im6.q16 "$shot" -crop "$((width + fl + fr))x$((height + ft + fb))+$((left - fl))+$((top - ft))" \
        +repage "$1"
}

# True when the kind's picture box shows more than its white background.
xsPictureShown() {
    local rect shot=$xsWork/shown.png
    rect=$(xsPictureRect "$1")
    xsShot "$shot" || return 1
    # shellcheck disable=SC2086
    xsCrop "$shot" "$xsWork/shown-box.png" $rect
    [ "$(convert-im6.q16 "$xsWork/shown-box.png" -fill black +opaque white -format '%[fx:mean<0.98]' info:)" = 1 ]
}
