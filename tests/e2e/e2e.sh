#!/usr/bin/env bash
# End-to-end checks of the real program on its own X server (Xvfb with openbox), driven
# with xdotool as a person would, against the stand-in picture service and its samples:
#   lookup  numbers typed with letters and spaces in them (which the boxes refuse) and
#           both "查看" buttons: every shown format appears in its box, compared pixel by
#           pixel with the sample drawn by ImageMagick at the place the box puts it
#   gif     the animated GIF changes in its box: both its open and its winking face show
#   save    a save button, a name typed into the real dialog, the file's bytes equal to
#           what the stand-in served (a JPEG avatar and a GIF group icon)
#   clock   the clock line changes from one tick to the next
#   close   Esc ends the program with exit code 0, the maker's page opened exactly once
#   e2e.sh <build dir> <artifact folder> lookup|gif|save|clock|close
# Screenshots of a failing check are kept in the artifact folder.
set -euo pipefail

check=$3
case "$check" in lookup | gif | save | clock | close) ;; *)
    echo "usage: $0 <build dir> <artifact folder> lookup|gif|save|clock|close" >&2
    exit 2
    ;;
esac

checkName=$check
# shellcheck source=tests/e2e/session.sh
source "$(dirname "$0")/session.sh"

xsStartDisplay || fail "no X server"
xsStartStandin "$build/standin/tavimor-standin" "$samples" || fail "no stand-in"
xsStartProgram "$build/app/tavimor" || fail "the program did not show its window"

# ---- pixels of a picture box

# Cuts the kind's picture box out of a fresh screenshot into $2.
boxNow() {
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2046
    xsCrop "$xsWork/last.png" "$2" $(xsPictureRect "$1")
}

# True when the kind's box shows image $3 of the sample file $2 (difference below 0.06).
boxShows() {
    local kind=$1 file=$2 index=$3 d
    expectedBox "$file" "$index" "$xsWork/expected.png"
    boxNow "$kind" "$xsWork/box.png" || return 1
    d=$(difference "$xsWork/box.png" "$xsWork/expected.png")
    lastDifference=$d
    awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.06) }'
}

# True when the box shows any one image of the sample file.
boxShowsAny() {
    local kind=$1 file=$2 count i
    count=$(identify -format '.' "$file" | wc -c)
    for ((i = 0; i < count; i++)); do boxShows "$kind" "$file" "$i" && return 0; done
    return 1
}

# Types $2 into the kind's box, presses its view button, and waits for sample $3 to show.
lookupShows() {
    local kind=$1 typed=$2 sample=$3
    xsLookup "$kind" "$typed"
    xsWaitFor 10 boxShowsAny "$kind" "$samples/$sample" ||
        fail "$kind box after typing '$typed': not the picture of $sample (difference $lastDifference)"
    echo "ok: $kind '$typed' shows $sample (difference $lastDifference)"
}
lastDifference=""

# ---- the checks

checkLookup() {
    # Letters and spaces are refused as they are typed: anything else would look up
    # 1, 10 or the like and show the default picture.
    lookupShows avatar "1a0 0b01" 10001.jpg
    lookupShows group "1 0x0.0z2" 10002.jpg
    # Each format of the samples in one box or the other.
    local row kind number file
    for row in "avatar 10003 10003.bmp" "group 10004 10004.bmp" "avatar 10005 10005.bmp" \
        "group 10006 10006.ico" "avatar 10007 10007.cur" "group 10008 10008.pcx" \
        "avatar 10009 10009.pcx" "group 10011 10011.png" "avatar -5 -5.jpg" "group 777 default.jpg"; do
        read -r kind number file <<<"$row"
        lookupShows "$kind" "$number" "$file"
    done
    # A lookup of one kind leaves the other box as it was.
    boxShows avatar "$samples/-5.jpg" 0 || fail "the group lookup changed the avatar box"
    lookupShows group 10010 10010.gif
}

checkGif() {
    local gif=$samples/10010.gif open=0 wink=0
    xsLookup group 10010
    xsWaitFor 10 boxShowsAny group "$gif" || fail "the GIF did not appear (difference $lastDifference)"
    # Frames 0 to 2 are the open face and frame 3 the wink: both must show within 5 s.
    for _ in $(seq 50); do
        boxShows group "$gif" 0 && open=$((open + 1))
        boxShows group "$gif" 3 && wink=$((wink + 1))
        [ "$open" -gt 0 ] && [ "$wink" -gt 0 ] && break
        sleep 0.05
    done
    [ "$open" -gt 0 ] && [ "$wink" -gt 0 ] ||
        fail "the GIF does not play: open face seen $open times, winking face $wink times"
    echo "ok: the GIF plays (open face and wink both seen)"
}

checkSave() {
    local row kind number file saved
    mkdir -p "$xsWork/saved"
    for row in "avatar 10001 10001.jpg" "group 10010 10010.gif"; do
        read -r kind number file <<<"$row"
        lookupShows "$kind" "$number" "$file"
        saved=$xsWork/saved/$kind-copy.${file##*.}
        xsSave "$kind" "$saved" || fail "pressing the $kind save button brought up no dialog"
        xsWaitFor 10 cmp -s "$saved" "$samples/$file" ||
            fail "the saved $kind file is not byte for byte the served $file ($(stat -c %s "$saved" 2>/dev/null || echo no) bytes)"
        echo "ok: the $kind saved as $saved equals the served $file"
    done
}

checkClock() {
    local first second third
    clockNow() {
        xsShot "$xsWork/last.png" || return 1
        # shellcheck disable=SC2086
        xsCrop "$xsWork/last.png" "$1" $xsClockRect
    }
    differs() { clockNow "$2" && ! cmp -s <(convert-im6.q16 "$1" rgb:-) <(convert-im6.q16 "$2" rgb:-); }
    clockNow "$xsWork/clock-0.png"
    xsWaitFor 3 differs "$xsWork/clock-0.png" "$xsWork/clock-1.png" || fail "the clock line did not change within 3 s"
    xsWaitFor 3 differs "$xsWork/clock-1.png" "$xsWork/clock-2.png" || fail "the clock line changed once but not again"
    # The line is drawn in red: some pixels are clearly red.
    first=$(convert-im6.q16 "$xsWork/clock-2.png" -fx 'r > 0.6 && g < 0.4 && b < 0.4' -format '%[fx:mean*w*h]' info:)
    awk -v n="$first" 'BEGIN { exit !(n >= 20) }' || fail "the clock line has no red text ($first red pixels)"
    second=$(stat -c %s "$xsWork/clock-1.png") third=$(stat -c %s "$xsWork/clock-2.png")
    echo "ok: the clock line changed twice a tick apart ($first red pixels; $second, $third bytes)"
}

checkClose() {
    timeout 5 xdotool windowactivate --sync "$xsWindow" >/dev/null 2>&1 || true
    xsClick 104 22
    xdotool key Escape
    xsWaitFor 10 sh -c "! kill -0 $xsProgramPid 2>/dev/null" || fail "Esc did not end the program within 10 s"
    local status=0
    wait "$xsProgramPid" || status=$?
    xsProgramPid=""
    [ "$status" = 0 ] || fail "the program ended with exit code $status"
    # The opener may be started detached: wait for its record, then give a second call time.
    xsWaitFor 5 test -s "$xsWork/opened" || fail "the maker's page was not opened"
    sleep 1
    local opened
    opened=$(wc -l <"$xsWork/opened")
    [ "$opened" = 1 ] || fail "the maker's page was opened $opened times: $(tr '\n' ' ' <"$xsWork/opened")"
    grep -q '^https\?://' "$xsWork/opened" || fail "the opener was given '$(cat "$xsWork/opened")', not an address"
    echo "ok: exit code 0 and one opening of $(cat "$xsWork/opened")"
}

case "$check" in
lookup) checkLookup ;;
gif) checkGif ;;
save) checkSave ;;
clock) checkClock ;;
close) checkClose ;;
esac
xsShot "$artifacts/$check-last.png" 2>/dev/null || true
echo "PASS ($check)"
