# Checks of servers that misbehave (sourced by e2e-win32.sh after session.sh): bad answers,
# a stalled body, and the GIF animating while a lookup is held.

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
    xsWaitForExactly "$within" clockDiffers "$xsWork/held.png" "$xsWork/free.png" ||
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
