#!/usr/bin/env bash
# End-to-end checks of the real tavimor.exe under Wine, on its own X server (Xvfb with
# openbox), driven with xdotool as a person would, against the stand-in picture service:
#   lookup    numbers typed with letters and spaces in them (which the boxes refuse) and
#             both "查看" buttons: every sample format shows in its box, pixel for pixel
#             as the sample drawn where the box puts it, and the stand-in saw the number;
#             the animated GIF group icon (10010) shows and changes
#   save      a save button, a Chinese file name typed into the Windows save dialog, the
#             file's bytes equal to what the stand-in served
#   clock     the clock line changes from one tick to the next
#   misbehave servers that answer badly (reset, lying and endless bodies, no length, an
#             empty body, a 404 page) leave the window working: a normal lookup after
#             each shows its picture; a redirect shows the picture it leads to, and a
#             redirect loop ends after six requests
#   stall     a server that stops sending mid-body: the window works again after the
#             30 s receive time-out (the check takes those 30 s)
#   hostile   broken pictures of every format show only the background; nothing crashes
#   reminder  "查看" with an empty number box brings up the "提醒" box, sends nothing and
#             leaves the picture box empty; OK dismisses it
#   drag      pressing the left button on the window's background, a label, a group box
#             or a picture box and moving drags the window along
#   animating the animated GIF group icon goes on changing while an avatar lookup is held
#             by a server that stops mid-body (the clock line standing still meanwhile)
#   close     Esc ends the program with exit code 0 and the maker's page opened once
#   current   with the classic service answering an HTML page, a number only today's
#             HTTPS service knows shows its picture (the classic service asked first,
#             then the current one through https_proxy, trusting the test authority),
#             and the save through the real dialog writes its bytes; prints the time
#             from the click to the picture through the hand-over and for a classic
#             answer alone
#   options   --help shows the usage in a box and exits 0; a wrong --service or
#             TAVIMOR_SERVICE shows the error and exits 2, no window
#   e2e-win32.sh <win32 build dir> <stand-in dir> <artifact folder> CHECK
# Each run has a Wine prefix of its own, linked from the build's, with its own wineserver
# on this run's display (scripts/lib/wineprivate.sh). The shell's
# opener for web pages is winebrowser, which hands the address to xdg-open: the session's
# recording xdg-open writes each call to $xsWork/opened. A failing check keeps its last
# screenshot and the logs in the artifact folder.
set -euo pipefail

build=$(cd "$1" && pwd)
standinDir=$(cd "$2" && pwd)
mkdir -p "$3"
artifacts=$(cd "$3" && pwd)
check=$4
checks="lookup save clock misbehave stall hostile reminder drag animating close current options"
case " $checks " in *" $check "*) ;; *)
    echo "usage: $0 <win32 build dir> <stand-in dir> <artifact folder> ${checks// /|}" >&2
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
    for log in program standin xvfb wm; do
        [ -f "$xsWork/$log.log" ] && cp "$xsWork/$log.log" "$artifacts/$check-$log.log"
    done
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
# The current service's checks: the stand-in plays it too, with the test authority
# (classicHow: how its classic service answers), and the program runs trusting that
# authority, the stand-in its https_proxy too.
withCurrentService() {
    local classicHow=$1
    xsStopProcess "$xsStandinPid"
    : >"$xsWork/standin.out"
    "$standinDir/tavimor-standin" --port "$xsPort" --folder "$samples" --tls "$standinDir/test-ca" \
        ${classicHow:+--misbehave-classic "$classicHow"} >"$xsWork/standin.out" 2>>"$xsWork/standin.log" &
    xsStandinPid=$!
    xsWaitFor 10 grep -q '^listening on' "$xsWork/standin.out" || fail "the stand-in did not start with TLS"
    cat >"$xsWork/bin/tavimor" <<EOF
#!/bin/sh
export https_proxy=http://127.0.0.1:$xsPort
exec "$source/scripts/lib/with-test-ca.sh" "$standinDir/test-ca/bundle.pem" wine "$build/app/tavimor.exe" "\$@"
EOF
}
case "$check" in current | options)
    mkdir -p "$samples/q1.qlogo.cn"
    cp "$samples/10002.jpg" "$samples/q1.qlogo.cn/50001.jpg"
    withCurrentService html-page
    ;;
esac
started=$(date +%s%N)
xsStartProgram "$xsWork/bin/tavimor" || fail "the program did not show its window"
echo "window up $((($(date +%s%N) - started) / 1000000)) ms after the start"

# ---- pixels of a picture box

boxNow() {
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2046
    xsCrop "$xsWork/last.png" "$2" $(xsPictureRect "$1")
}

# shellcheck source=scripts/lib/expected-box.sh
source "$source/scripts/lib/expected-box.sh"

# True when the kind's box shows image $3 of the sample file $2 (difference below 0.06,
# the Linux check's tolerance).
lastDifference=""
boxShows() {
    local kind=$1 file=$2 index=$3
    expectedBox "$file" "$index" "$xsWork/expected.png"
    boxNow "$kind" "$xsWork/box.png" || return 1
    lastDifference=$(difference "$xsWork/box.png" "$xsWork/expected.png")
    awk -v d="$lastDifference" 'BEGIN { exit !(d != "" && d < 0.06) }'
}

# True when the box shows any one image of the sample file.
boxShowsAny() {
    local kind=$1 file=$2 count i
    count=$(identify -format '.' "$file" | wc -c)
    for ((i = 0; i < count; i++)); do boxShows "$kind" "$file" "$i" && return 0; done
    return 1
}

requestCount() { grep -c '^GET ' "$xsWork/standin.log" || true; }

# True once the stand-in has logged $1 requests or more.
requestsReach() { [ "$(requestCount)" -ge "$1" ]; }

# The uin of the last request the stand-in logged.
lastUin() { grep '^GET ' "$xsWork/standin.log" | tail -n 1 | sed -n 's/.*[?&]uin=\([^& ]*\).*/\1/p'; }

# Types $2 into the kind's box and presses its view button; waits for the request and
# checks that it asked for the number $4 (what the box kept of the typed text), then waits
# for sample $3 to show.
lookupShows() {
    local kind=$1 typed=$2 sample=$3 number=$4 before
    before=$(requestCount)
    xsLookup "$kind" "$typed"
    xsWaitFor 10 requestsReach $((before + 1)) || fail "$kind '$typed': no request reached the stand-in"
    [ "$(lastUin)" = "$number" ] || fail "$kind '$typed': the stand-in was asked for uin=$(lastUin), not $number"
    xsWaitFor 10 boxShowsAny "$kind" "$samples/$sample" ||
        fail "$kind box after typing '$typed': not the picture of $sample (difference $lastDifference)"
    echo "ok: $kind '$typed' asks for $number and shows $sample (difference $lastDifference)"
}

# Restarts the stand-in on the same port (the program's proxy), misbehaving as $1 if given.
restartStandin() {
    xsStopProcess "$xsStandinPid"
    : >"$xsWork/standin.out"
    "$standinDir/tavimor-standin" --port "$xsPort" --folder "$samples" ${1:+--misbehave "$1"} \
        >"$xsWork/standin.out" 2>>"$xsWork/standin.log" &
    xsStandinPid=$!
    xsWaitFor 10 grep -q '^listening on' "$xsWork/standin.out" || fail "the stand-in did not start again (${1:-normal})"
}

# ---- the checks

checkLookup() {
    # Letters and spaces are refused as they are typed: anything else would look up
    # 1, 10 or the like and show the default picture.
    lookupShows avatar "1a0 0b01" 10001.jpg 10001
    lookupShows group "1 0x0.0z2" 10002.jpg 10002
    local row kind number file
    for row in "avatar 10003 10003.bmp" "group 10004 10004.bmp" "avatar 10005 10005.bmp" \
        "group 10006 10006.ico" "avatar 10007 10007.cur" "group 10008 10008.pcx" \
        "avatar 10009 10009.pcx" "group 10011 10011.png" "avatar -5 -5.jpg" "group 777 default.jpg"; do
        read -r kind number file <<<"$row"
        lookupShows "$kind" "$number" "$file" "$number"
    done
    lookupShows group 10010 10010.gif 10010
    local first seen
    boxNow group "$xsWork/gif-first.png"
    first=$(md5sum <"$xsWork/gif-first.png")
    changed() { boxNow group "$xsWork/gif-now.png" && seen=$(md5sum <"$xsWork/gif-now.png") && [ "$seen" != "$first" ]; }
    xsWaitFor 5 changed || fail "the GIF box did not change within 5 s"
    echo "ok: the animated GIF changes"
    # A lookup of one kind leaves the other box as it was.
    boxShows avatar "$samples/-5.jpg" 0 || fail "the group lookup changed the avatar box (difference $lastDifference)"
}

# The save dialog is Wine's GetSaveFileNameW; the name is typed as a Windows path on
# drive Z: (the Unix root), with Chinese characters in it, pasted into the name box.
checkSave() {
    local row kind number file saved windows
    mkdir -p "$xsWork/saved"
    for row in "avatar 10001 10001.jpg 头像.jpg" "group 10010 10010.gif group-icon.gif"; do
        read -r kind number file name <<<"$row"
        lookupShows "$kind" "$number" "$file" "$number"
        saved=$xsWork/saved/$name
        windows="Z:${saved//\//\\}"
        xsSave "$kind" "$windows" || fail "pressing the $kind save button brought up no dialog"
        xsWaitFor 10 cmp -s "$saved" "$samples/$file" ||
            fail "the saved $kind file is not byte for byte the served $file ($(ls -A "$xsWork/saved" | tr '\n' ' '))"
        echo "ok: the $kind saved as $name equals the served $file"
        # The dialog is gone and the window has the focus back before the next lookup.
        windowFocused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$xsWindow" ]; }
        xsWaitFor 10 windowFocused || fail "the window did not get the focus back after the save dialog"
    done
}

clockNow() {
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2086
    xsCrop "$xsWork/last.png" "$1" $xsClockRect
}
clockDiffers() { clockNow "$2" && ! cmp -s <(convert-im6.q16 "$1" rgb:-) <(convert-im6.q16 "$2" rgb:-); }

checkClock() {
    local red
    clockNow "$xsWork/clock-0.png"
    xsWaitFor 3 clockDiffers "$xsWork/clock-0.png" "$xsWork/clock-1.png" || fail "the clock line did not change within 3 s"
    xsWaitFor 3 clockDiffers "$xsWork/clock-1.png" "$xsWork/clock-2.png" || fail "the clock line changed once but not again"
    red=$(convert-im6.q16 "$xsWork/clock-2.png" -fx 'r > 0.6 && g < 0.4 && b < 0.4' -format '%[fx:mean*w*h]' info:)
    awk -v n="$red" 'BEGIN { exit !(n >= 20) }' || fail "the clock line has no red text ($red red pixels)"
    echo "ok: the clock line changed twice a tick apart ($red red pixels)"
}

# Looks up $2 against a stand-in misbehaving as $1. The download holds the window: once
# the request has arrived, the clock line ticking again within $3 seconds shows the window
# back; then, with the stand-in normal again, a group lookup shows sample $4.
survives() {
    local how=$1 number=$2 within=$3 sample=$4 before started
    restartStandin "$how"
    before=$(requestCount)
    xsLookup avatar "$number"
    xsWaitFor 10 requestsReach $((before + 1)) || fail "${how:-normal} $number: no request reached the stand-in"
    started=$SECONDS
    clockNow "$xsWork/held.png"
    xsWaitFor "$within" clockDiffers "$xsWork/held.png" "$xsWork/free.png" ||
        fail "${how:-normal} $number: the window did not come back within $within s"
    kill -0 "$xsProgramPid" 2>/dev/null || fail "${how:-normal} $number: the program ended"
    echo "ok: ${how:-normal} $number: the window came back within $((SECONDS - started)) s"
    restartStandin
    lookupShows group "${sample%.*}" "$sample" "${sample%.*}"
}

checkMisbehave() {
    # A redirect shows the picture it leads to; a redirect loop ends after five hops
    # (six requests) with the window back.
    echo "302 /cgi/svr/face/getface?type=1&me=1&uin=10003" >"$samples/20001.redirect"
    lookupShows avatar 20001 10003.bmp 10003
    echo "302 /cgi/svr/face/getface?type=1&me=1&uin=20003" >"$samples/20002.redirect"
    echo "302 /cgi/svr/face/getface?type=1&me=1&uin=20002" >"$samples/20003.redirect"
    survives "" 20002 10 10004.bmp
    local asked
    asked=$(grep -cE '^GET .*[?&]uin=2000[23]( |&|$)' "$xsWork/standin.log" || true)
    [ "$asked" -eq 6 ] || fail "the redirect loop made $asked requests, not 6"
    echo "ok: the redirect loop ended after $asked requests"
    local how sample=10002.jpg
    for how in reset-mid-body lying-content-length no-content-length empty-body not-found-page endless-body; do
        survives "$how" 10001 30 "$sample"
        [ "$sample" = 10002.jpg ] && sample=10004.bmp || sample=10002.jpg
    done
}

checkStall() { survives stalled-body 10001 60 10004.bmp; }

# Broken pictures, each behind a valid signature: the box shows its background only.
writeHostile() {
    local dir=$1
    printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03\x01\x22\x00' >"$dir/30001.jpg"
    printf 'BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\xff\xff\xff\x7f\xff\xff\xff\x7f\x01\x00\x18\x00' >"$dir/30002.bmp"
    printf '\x00\x00\x01\x00\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\x7f\x16\x00\x00\x00' >"$dir/30003.ico"
    printf '\x00\x00\x02\x00\x01\x00\x30\x30\x00\x00\x18\x00\x18\x00\x00\x00\x10\x00\x00\x00\xff\xff\xff\xff' >"$dir/30004.cur"
    printf '\x0a\x05\x01\x08\x00\x00\x00\x00\xff\xff\xff\xff' >"$dir/30005.pcx"
    printf 'GIF89a\xff\xff\xff\xff\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\xff\xff\xff\xff\x00\x08' >"$dir/30006.gif"
    printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff\x08\x06\x00\x00\x00\x00\x00\x00\x00' >"$dir/30007.png"
    head -c 20000 /dev/zero | tr '\0' '\377' >"$dir/30008.jpg"
}

checkHostile() {
    writeHostile "$samples"
    local number before
    for number in 30001 30002 30003 30004 30005 30006 30007 30008; do
        lookupShows avatar 10001 10001.jpg 10001
        before=$(requestCount)
        xsLookup avatar "$number"
        xsWaitFor 10 requestsReach $((before + 1)) || fail "$number: no request reached the stand-in"
        background() { ! xsPictureShown avatar; }
        xsWaitFor 10 background || fail "the broken picture $number shows more than the background"
        kill -0 "$xsProgramPid" 2>/dev/null || fail "the program ended on the broken picture $number"
        echo "ok: broken picture $number shows the background"
    done
    lookupShows avatar 10001 10001.jpg 10001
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

# The group box animates the GIF 10010 while an avatar lookup is held by a server that
# stops mid-body: the clock line stands still (the window's thread is in the download)
# and the group box still shows at least two different frames meanwhile.
checkAnimating() {
    lookupShows group 10010 10010.gif 10010
    restartStandin stalled-body
    local before left top w h i from shots=0
    local -A frames=()
    before=$(requestCount)
    xsLookup avatar 10001
    xsWaitFor 10 requestsReach $((before + 1)) || fail "the stalled lookup's request did not reach the stand-in"
    # Shots of the strip from the group box (client 128, 91) down to the clock line
    # (4, 194 .. 225, 210), as fast as they come for 5 s; looked at afterwards.
    read -r left top w h <<<"$(xsClientGeometry)"
    mkdir -p "$xsWork/held"
    from=$SECONDS
    for i in $(seq 20); do
        timeout 10 import -window root -crop "222x120+$((left + 4))+$((top + 91))" +repage "$xsWork/held/$i.png" 2>/dev/null ||
            fail "no screenshot"
        shots=$i
        [ "$SECONDS" -lt "$((from + 5))" ] || break
    done
    local clockHeld clock box
    clockHeld=$(convert-im6.q16 "$xsWork/held/1.png" -crop 221x16+0+103 +repage rgb:- | md5sum)
    for i in $(seq "$shots"); do
        clock=$(convert-im6.q16 "$xsWork/held/$i.png" -crop 221x16+0+103 +repage rgb:- | md5sum)
        # Only the shots taken while the window is still held (its clock line unchanged) count.
        [ "$clock" = "$clockHeld" ] || { shots=$((i - 1)); break; }
        box=$(convert-im6.q16 "$xsWork/held/$i.png" -crop 70x54+124+0 +repage rgb:- | md5sum)
        frames[$box]=1
    done
    cp "$xsWork/held/$shots.png" "$xsWork/last.png" 2>/dev/null || true
    [ "$shots" -ge 3 ] || fail "the window was held for $shots shots only: the lookup did not stall"
    [ "${#frames[@]}" -ge 2 ] ||
        fail "the GIF box showed one frame in $shots shots while the avatar lookup was held"
    echo "ok: the GIF box showed ${#frames[@]} different frames in $shots shots while the lookup was held"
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

# Milliseconds from the click on the avatar's "查看" with $1 typed to the box showing $2.
lastMs=""
timedLookup() {
    local number=$1 sample=$2 clicked
    # shellcheck disable=SC2046
    xsTypeInto $(xsEditPoint avatar) "$number"
    clicked=$(date +%s%N)
    # shellcheck disable=SC2046
    xsClick $(xsViewPoint avatar)
    xsWaitFor 30 boxShowsAny avatar "$sample" || return 1
    lastMs=$((($(date +%s%N) - clicked) / 1000000))
}

checkCurrent() {
    timedLookup 50001 "$samples/q1.qlogo.cn/50001.jpg" ||
        fail "50001: not the current service's picture (difference $lastDifference)"
    local log=$xsWork/standin.log
    grep -qE '^GET http://face1\.qun\.qq\.com.*[?&]uin=50001( |&|$)' "$log" || fail "the classic service was not asked for 50001"
    grep -q '^CONNECT q1\.qlogo\.cn:443 ' "$log" || fail "no tunnel to q1.qlogo.cn:443"
    [ "$(grep -c '^GET https://q1\.qlogo\.cn/g?b=qq&nk=50001&s=640 ' "$log")" = 1 ] ||
        fail "the current service was not asked once for 50001"
    echo "ok: 50001, which only the current service knows, shows its picture"
    mkdir -p "$xsWork/saved"
    local saved=$xsWork/saved/current.jpg
    xsSave avatar "Z:${saved//\//\\}" || fail "pressing the avatar save button brought up no dialog"
    xsWaitFor 10 cmp -s "$saved" "$samples/q1.qlogo.cn/50001.jpg" ||
        fail "the saved file is not byte for byte what the current service served"
    echo "ok: the save wrote the current service's bytes"
    windowFocused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$xsWindow" ]; }
    xsWaitFor 10 windowFocused || fail "the window did not get the focus back after the save dialog"
    # Click to picture: through the hand-over (an HTML page, then the current service)
    # and for a classic picture alone, in turns, the pictures alternating.
    local round handOver=() classic=()
    for round in 1 2 3; do
        withCurrentService html-page
        cp "$samples/10002.jpg" "$samples/q1.qlogo.cn/5100$round.jpg"
        timedLookup "5100$round" "$samples/10002.jpg" || fail "hand-over $round: no picture"
        handOver+=("$lastMs")
        withCurrentService ""
        timedLookup 10001 "$samples/10001.jpg" || fail "classic $round: no picture"
        classic+=("$lastMs")
    done
    echo "click to picture (ms, polled by screenshots): hand-over ${handOver[*]}; classic alone ${classic[*]}"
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

case "$check" in
current) checkCurrent ;;
options) checkOptions ;;
lookup) checkLookup ;;
save) checkSave ;;
clock) checkClock ;;
misbehave) checkMisbehave ;;
stall) checkStall ;;
hostile) checkHostile ;;
reminder) checkReminder ;;
drag) checkDrag ;;
animating) checkAnimating ;;
close) checkClose ;;
esac
