#!/usr/bin/env bash
# curl, the command, through the stand-in's tunnels as a client of the current
# picture service meets them: https_proxy at the stand-in, the test authority
# trusted only inside scripts/lib/with-test-ca.sh.
#   https_curl.sh STANDIN CA_DIR WITH_TEST_CA
# Checks, each a table of cases: both current paths fetched byte for byte; the three
# bad certificates refused; the classic service alone misbehaving (silent, an HTML
# page, an empty body, a reset) while the current one answers; misbehaviours inside
# the tunnel as curl reports them; CONNECT elsewhere refused; the authority not
# trusted outside the wrapper; the log; and the machine's bundle unchanged.
# Run it inside scripts/in-loopback-netns.sh, as any user.
set -euo pipefail

standin=$1
caDir=$2
withTestCa=$3
bundle=$caDir/bundle.pem
store=/etc/ssl/certs/ca-certificates.crt
[ -x "$standin" ] && [ -f "$bundle" ] || { echo "usage: $0 STANDIN CA_DIR WITH_TEST_CA (no $bundle?)" >&2; exit 2; }

work=$(mktemp -d)
pid=""
failures=0
# stopStandin: SIGTERM, and a check that it exited 0 (a sanitizer's report would not).
stopStandin() {
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    local status=0
    wait "$pid" 2>/dev/null || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "the stand-in exited with $status: $(cat "$work/err")"
}
trap 'stopStandin; rm -rf "$work"' EXIT
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

storeBefore=$(sha256sum "$store")

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

pictures=$work/pictures
mkdir -p "$pictures/q1.qlogo.cn" "$pictures/p.qlogo.cn"
head -c 5000 /dev/urandom > "$pictures/10001.jpg"
head -c 6000 /dev/urandom > "$pictures/q1.qlogo.cn/10001.jpg"
head -c 7000 /dev/urandom > "$pictures/p.qlogo.cn/20002.png"

# startStandin [OPTION...]: serves $pictures with the authority, logging to a fresh
# $work/log; sets port and pid.
startStandin() {
    : > "$work/out"
    : > "$work/log"
    "$standin" --port 0 --folder "$pictures" --tls "$caDir" --log "$work/log" "$@" > "$work/out" 2> "$work/err" &
    pid=$!
    port=""
    for _ in $(seq 300); do
        port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/out")
        [ -n "$port" ] && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    echo "the stand-in did not start: $(cat "$work/err")" >&2
    exit 1
}

# currentFetch URL OUT [CURL OPTION...]: curl through the tunnel trusting the test
# authority; prints curl's exit code, its stderr in $work/curl.err.
currentFetch() {
    local url=$1 out=$2
    shift 2
    local code=0
    "$withTestCa" "$bundle" env https_proxy="http://127.0.0.1:$port" \
        curl -sS -o "$out" "$@" "$url" > "$work/written" 2> "$work/curl.err" || code=$?
    echo "$code"
}

# classicFetch UIN OUT [CURL OPTION...]: curl of the classic service through the
# proxy; prints curl's exit code, what -w writes in $work/written.
classicFetch() {
    local uin=$1 out=$2
    shift 2
    local code=0
    http_proxy="http://127.0.0.1:$port" curl -sS -o "$out" "$@" \
        "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=123456789&uin=$uin" \
        > "$work/written" 2> "$work/curl.err" || code=$?
    echo "$code"
}

avatar='https://q1.qlogo.cn/g?b=qq&nk=10001&s=640'

echo "== both current paths, byte for byte"
startStandin
while read -r url expected; do
    code=$(currentFetch "$url" "$work/got" -f)
    [ "$code" = 0 ] || fail "$url: curl exit $code: $(cat "$work/curl.err")"
    cmp -s "$work/got" "$pictures/$expected" || fail "$url: not the bytes of $expected"
done <<EOF_CASES
$avatar q1.qlogo.cn/10001.jpg
https://p.qlogo.cn/gh/20002/20002/640 p.qlogo.cn/20002.png
https://p.qlogo.cn/gh/20002/20002/640/ p.qlogo.cn/20002.png
EOF_CASES
# A number the current service has no file for (and no default): 404, not the classic file.
code=$(currentFetch "https://q1.qlogo.cn/g?b=qq&nk=10002&s=640" "$work/got" -f)
[ "$code" = 22 ] || fail "a number without a file: curl exit $code, wanted 22 (404)"
code=$(currentFetch "https://p.qlogo.cn/gh/10001/10001/640" "$work/got" -f)
[ "$code" = 22 ] || fail "a classic-only number asked of the current service: curl exit $code, wanted 22 (404)"

echo "== the log names the tunnel and the request inside it"
grep -qxF "CONNECT q1.qlogo.cn:443 HTTP/1.1" "$work/log" || fail "no CONNECT line in the log"
grep -qxF "GET https://q1.qlogo.cn/g?b=qq&nk=10001&s=640 HTTP/1.1" "$work/log" || fail "no avatar line in the log"
grep -qxF "GET https://p.qlogo.cn/gh/20002/20002/640 HTTP/1.1" "$work/log" || fail "no group line in the log"
grep -qxF "    Host: p.qlogo.cn" "$work/log" || fail "no Host header of the group request in the log"

echo "== trusted inside the wrapper only"
code=0
https_proxy="http://127.0.0.1:$port" curl -sS -o /dev/null "$avatar" 2> "$work/curl.err" || code=$?
[ "$code" = 60 ] || fail "outside the wrapper: curl exit $code, wanted 60 (unknown authority)"

echo "== CONNECT elsewhere is refused"
for url in https://example.com/ https://face1.qun.qq.com/ https://q1.qlogo.cn:8443/g?nk=1; do
    code=$(currentFetch "$url" /dev/null)
    [ "$code" = 56 ] && grep -q "response 403" "$work/curl.err" ||
        fail "$url: curl exit $code ($(cat "$work/curl.err")), wanted 56 with 403"
done
stopStandin

echo "== the bad certificates are refused"
while read -r certificate reason; do
    startStandin --tls-cert "$certificate"
    for url in "$avatar" https://p.qlogo.cn/gh/20002/20002/640; do
        code=$(currentFetch "$url" /dev/null)
        [ "$code" = 60 ] && grep -qF "$reason" "$work/curl.err" ||
            fail "$certificate, $url: curl exit $code ($(cat "$work/curl.err")), wanted 60 with \"$reason\""
    done
    grep -q '^GET https://' "$work/log" && fail "$certificate: a request went through the refused tunnel"
    stopStandin
done <<EOF_CASES
wrong-name no alternative certificate subject name matches
expired certificate has expired
unknown-issuer unable to get local issuer certificate
EOF_CASES

echo "== the classic service alone misbehaves; the current one answers"
# MISBEHAVIOUR, curl's exit code, status and bytes received (-: any) (silence: curl
# gives up after a second, where any answer would have come in milliseconds)
while read -r how exitCode status size; do
    startStandin --misbehave-classic "$how"
    rm -f "$work/got"
    code=$(classicFetch 10001 "$work/got" -w '%{http_code} %{size_download}' --max-time 1)
    [ "$code" = "$exitCode" ] || fail "classic $how: curl exit $code ($(cat "$work/curl.err")), wanted $exitCode"
    read -r gotStatus gotSize < "$work/written" || true  # -w writes no line end
    [ "$gotStatus" = "$status" ] && { [ "$size" = - ] || [ "$gotSize" = "$size" ]; } ||
        fail "classic $how: status and size $gotStatus $gotSize, wanted $status $size"
    [ "$how" != html-page ] || grep -q '<html>' "$work/got" || fail "classic html-page: no page"
    code=$(currentFetch "$avatar" "$work/got" -f)
    [ "$code" = 0 ] && cmp -s "$work/got" "$pictures/q1.qlogo.cn/10001.jpg" ||
        fail "classic $how: the current service did not answer (curl exit $code)"
    stopStandin
done <<EOF_CASES
silent 28 000 0
html-page 0 200 -
empty-body 0 200 0
reset-at-once 56 000 0
EOF_CASES

echo "== misbehaviours inside the tunnel, as curl reports them"
while read -r how exitCode; do
    startStandin --misbehave-current "$how"
    code=$(currentFetch "$avatar" /dev/null --max-time 1)
    [ "$code" = "$exitCode" ] || fail "current $how: curl exit $code ($(cat "$work/curl.err")), wanted $exitCode"
    code=$(classicFetch 10001 "$work/got")
    [ "$code" = 0 ] && cmp -s "$work/got" "$pictures/10001.jpg" ||
        fail "current $how: the classic service did not answer (curl exit $code)"
    stopStandin
done <<EOF_CASES
lying-content-length 18
reset-mid-body 56
stalled-body 28
reset-at-once 56
EOF_CASES

echo "== the machine's bundle is untouched"
[ "$(sha256sum "$store")" = "$storeBefore" ] || fail "$store changed"
if findmnt -n "$store" > /dev/null 2>&1; then fail "$store is still mounted over here"; fi

[ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "all passed"
