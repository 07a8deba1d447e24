#!/usr/bin/env bash
# End to end with today's HTTPS picture service: the real program on its own X server
# (Xvfb with openbox), driven with xdotool, the stand-in playing both services with the
# build's test authority, which the program trusts only through
# scripts/lib/with-test-ca.sh; http_proxy and https_proxy point at the stand-in.
# Numbers the classic service answers with an HTML page and the current one with a
# picture: the picture shows in its box, pixel for pixel, the log shows the tunnel and
# the request inside it, and a save through the real dialog writes the served bytes.
#   e2e_current.sh <build dir> <artifact folder>
# Run it inside scripts/in-loopback-netns.sh.
set -euo pipefail

build=$(cd "$1" && pwd)
mkdir -p "$2"
artifacts=$(cd "$2" && pwd)
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
bundle=$build/standin/test-ca/bundle.pem
[ -f "$bundle" ] || { echo "no test authority at $bundle" >&2; exit 2; }

xsWork=$(mktemp -d)
# shellcheck source=scripts/lib/xsession.sh
source "$scripts/lib/xsession.sh"
# shellcheck source=scripts/lib/expected-box.sh
source "$scripts/lib/expected-box.sh"
trap 'xsStopAll; rm -rf "$xsWork"' EXIT

fail() {
    echo "FAIL (current): $*" >&2
    [ -f "$xsWork/last.png" ] && cp "$xsWork/last.png" "$artifacts/current-failed.png"
    xsShowLogs
    exit 1
}

# The samples, and for 20001 (avatar) and 20002 (group icon) a page on the classic
# service and a picture on the current one only.
samples=$xsWork/samples
"$build/standin/make-samples" "$samples" >/dev/null
mkdir -p "$samples/q1.qlogo.cn" "$samples/p.qlogo.cn"
cp "$samples/10011.png" "$samples/q1.qlogo.cn/20001.png"
cp "$samples/10003.bmp" "$samples/p.qlogo.cn/20002.bmp"
for number in 20001 20002; do
    echo "<html><body>no face for $number</body></html>" >"$samples/$number.html"
done

unset HTTPS_PROXY all_proxy ALL_PROXY
xsStartDisplay || fail "no X server"
xsStartStandin "$build/standin/tavimor-standin" "$samples" --tls "$build/standin/test-ca" || fail "no stand-in"
export https_proxy="http://127.0.0.1:$xsPort"
xsStartProgram "$scripts/lib/with-test-ca.sh" "$bundle" "$build/app/tavimor" ||
    fail "the program did not show its window"

lastDifference=""
# True when the kind's box shows the picture file $2 (difference below 0.06).
boxShows() {
    local kind=$1 file=$2 d
    expectedBox "$file" 0 "$xsWork/expected.png"
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2046
    xsCrop "$xsWork/last.png" "$xsWork/box.png" $(xsPictureRect "$kind")
    d=$(difference "$xsWork/box.png" "$xsWork/expected.png")
    lastDifference=$d
    awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.06) }'
}

for row in "avatar 20001 q1.qlogo.cn/20001.png q1.qlogo.cn https://q1.qlogo.cn/g?b=qq&nk=20001&s=640" \
    "group 20002 p.qlogo.cn/20002.bmp p.qlogo.cn https://p.qlogo.cn/gh/20002/20002/640"; do
    read -r kind number file host address <<<"$row"
    xsLookup "$kind" "$number"
    xsWaitFor 15 boxShows "$kind" "$samples/$file" ||
        fail "$kind $number: not the current service's $file (difference $lastDifference)"
    grep -qxF "CONNECT $host:443 HTTP/1.1" "$xsWork/standin.log" || fail "$kind $number: no tunnel to $host"
    grep -qxF "GET $address HTTP/1.0" "$xsWork/standin.log" || fail "$kind $number: no request in the tunnel"
    echo "ok: $kind $number shows $file from the current service"

    saved=$xsWork/saved-$kind.${file##*.}
    xsSave "$kind" "$saved" || fail "pressing the $kind save button brought up no dialog"
    xsWaitFor 10 cmp -s "$saved" "$samples/$file" ||
        fail "the saved $kind is not byte for byte $file ($(stat -c %s "$saved" 2>/dev/null || echo no) bytes)"
    echo "ok: the $kind saved as $saved equals the served $file"
done
xsShot "$artifacts/current-last.png" 2>/dev/null || true
echo "PASS (current)"
