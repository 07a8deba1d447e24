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

checkName=current
# shellcheck source=tests/e2e/tls-session.sh
source "$(dirname "$0")/tls-session.sh"

# The samples, and for 20001 (avatar) and 20002 (group icon) a page on the classic
# service and a picture on the current one only.
mkdir -p "$samples/q1.qlogo.cn" "$samples/p.qlogo.cn"
cp "$samples/10011.png" "$samples/q1.qlogo.cn/20001.png"
cp "$samples/10003.bmp" "$samples/p.qlogo.cn/20002.bmp"
for number in 20001 20002; do
    echo "<html><body>no face for $number</body></html>" >"$samples/$number.html"
done

tlsSessionStart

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
