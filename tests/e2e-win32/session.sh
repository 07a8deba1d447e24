# The session every Windows end-to-end check runs in, sourced by e2e-win32.sh with build,
# standinDir, artifacts, check and source set: a Wine prefix of the run's own with its
# server on the run's X server (Xvfb with openbox), the stand-in picture service and the
# program started through it; then the helpers the checks share (a picture box's pixels,
# the stand-in's log, a lookup, the clock line).

mkdir -p "$build/tests/e2e-win32"
xsWork=$(mktemp -d "$build/tests/e2e-win32/$check.XXXXXX")
# shellcheck source=scripts/lib/xsession.sh
source "$source/scripts/lib/xsession.sh"
xsClipboardWatched=1
# shellcheck source=scripts/lib/wineprivate.sh
source "$source/scripts/lib/wineprivate.sh"
trap 'xsStopAll; wpStop; rm -rf "$xsWork"' EXIT

# Through scripts/lib/wine32/wine (qemu-i386) every Windows process runs on an emulated
# CPU: it starts, draws and ends a few times slower. The checks' waits for those are
# stretched by e2eSlow (3 there, else 1); xsWaitForExactly, for the waits that bound the
# program's own time-outs, is not.
e2eSlow=1
case "$(command -v wine)" in */wine32/wine) /usr/lib/wine/wine --version >/dev/null 2>&1 || e2eSlow=3 ;; esac
eval "$(declare -f xsWaitFor | sed '1s/^xsWaitFor/xsWaitForExactly/')"
xsWaitFor() {
    local seconds=$1
    shift
    xsWaitForExactly $((seconds * e2eSlow)) "$@"
}
xsWindowWait=$((60 * e2eSlow))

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

# Types $2 into the kind's box and presses its view button; waits for the request and for
# sample $3 to show, then checks that the last request asked for the number $4 (what the
# box kept of the typed text).
lookupShows() {
    local kind=$1 typed=$2 sample=$3 number=$4 before
    before=$(requestCount)
    xsLookup "$kind" "$typed"
    xsWaitFor 10 requestsReach $((before + 1)) || fail "$kind '$typed': no request reached the stand-in"
    xsWaitFor 10 boxShowsAny "$kind" "$samples/$sample" ||
        fail "$kind box after typing '$typed': not the picture of $sample (difference $lastDifference)"
    # Asked once the picture shows: a redirect's second request may follow the first late.
    [ "$(lastUin)" = "$number" ] || fail "$kind '$typed': the stand-in was asked for uin=$(lastUin), not $number"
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

clockNow() {
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2086
    xsCrop "$xsWork/last.png" "$1" $xsClockRect
}
clockDiffers() { clockNow "$2" && ! cmp -s <(convert-im6.q16 "$1" rgb:-) <(convert-im6.q16 "$2" rgb:-); }
