# Checks of the pictures (sourced by e2e-win32.sh after session.sh): every format in its
# box, saving through the real dialog, broken pictures, and today's service through the
# TLS stand-in.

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

# The fraction of the kind's box in colour $2 (within 10 %), from a fresh screenshot.
boxShare() {
    boxNow "$1" "$xsWork/share.png" || return 1
    convert-im6.q16 "$xsWork/share.png" -fuzz 10% -fill white -opaque "$2" -fill black +opaque white \
        -format '%[fx:mean]' info:
}
boxMostly() { awk -v s="$(boxShare "$1" "$2")" 'BEGIN { exit !(s != "" && s >= 0.5) }'; }

# The largest picture of each format that the decode limit lets through (largest-pictures.py),
# in the address space the program has (2 GiB for the shipped 32-bit one): each shows in
# the box, and the program goes on working.
checkLargest() {
    python3 "$here/largest-pictures.py" "$samples"
    local row number colour what started
    for row in "40001 rgb(255,0,0) PNG_8192x8192_RGBA" "40002 rgb(76,76,76) JPEG_9472x9446" \
        "40003 rgb(255,0,0) BMP_9472x9446_1-bit" "40004 rgb(255,0,0) PCX_16384x16384_8-bit" \
        "40005 rgb(255,0,0) GIF_16384x16384_screen"; do
        read -r number colour what <<<"$row"
        lookupShows avatar 10001 10001.jpg 10001
        started=$SECONDS
        xsLookup avatar "$number"
        shown() { boxMostly avatar "$colour" || ! kill -0 "$xsProgramPid" 2>/dev/null; }
        xsWaitFor 150 shown || true
        kill -0 "$xsProgramPid" 2>/dev/null || fail "the program ended on the largest ${what//_/ } ($number)"
        boxMostly avatar "$colour" ||
            fail "the largest ${what//_/ } ($number) is not shown ($(boxShare avatar "$colour") of the box in $colour)"
        echo "ok: the largest ${what//_/ } shows in $((SECONDS - started)) s"
    done
    lookupShows avatar 10001 10001.jpg 10001
}
