#!/usr/bin/env bash
# The run command: installs what is missing, builds, starts the stand-in picture
# service on loopback with sample pictures of every format, and opens the window
# pointed at it through http_proxy and https_proxy: the stand-in plays both the
# classic service and today's HTTPS one, with a test certificate authority the
# program trusts through scripts/lib/with-test-ca.sh only (the machine's store is
# never changed). The stand-in stops when the window closes.
# Where there is no usable display (or TAVIMOR_DEMO=headless), the same runs on an X
# server of its own: a lookup of each kind and a save are made as a person would, and a
# screenshot of the window and an animated capture of the GIF box are written to
# build/demo/ (or TAVIMOR_DEMO_OUT).
# With TAVIMOR_DESK=win32 the same is done with the Windows program (build-win32/app/
# tavimor.exe) under Wine, in a prefix of the run's own linked from the build's; the
# display-less demo writes to build-win32/demo/. Where the machine runs no 32-bit
# programs, Wine's 64-bit loader runs the 64-bit build instead (build-win64/).
#   sudo scripts/run.sh        (root only for the first install)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
desk=${TAVIMOR_DESK:-qt}
case "$desk" in
  qt) scripts/build.sh release tavimor tavimor-standin make-samples test-ca >/dev/null ;;
  win32)
    # shellcheck source=scripts/lib/winebuild.sh
    source scripts/lib/winebuild.sh
    wbPick
    scripts/build.sh release tavimor-standin make-samples test-ca >/dev/null
    scripts/build.sh "$winFlavour" tavimor >/dev/null ;;
  *) echo "TAVIMOR_DESK is qt or win32, not '$desk'" >&2; exit 2 ;;
esac

samples=build/samples
build/standin/make-samples "$samples"
# 20001 (avatar) and 20002 (group icon): the classic service answers with a page, today's
# HTTPS service with a picture, so the program shows the current service's.
mkdir -p "$samples/q1.qlogo.cn" "$samples/p.qlogo.cn"
cp "$samples/10011.png" "$samples/q1.qlogo.cn/20001.png"
cp "$samples/10010.gif" "$samples/p.qlogo.cn/20002.gif"
for number in 20001 20002; do
  echo "<html><body>no face for $number</body></html>" >"$samples/$number.html"
done
testCa=build/standin/test-ca

displayUsable() {
  [ "${TAVIMOR_DEMO:-}" != headless ] || return 1
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 0
  [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}
if ! displayUsable; then
  echo "no usable display: running the demo on an X server of its own"
  [ "$desk" = win32 ] &&
    exec bash scripts/demo-headless.sh build "$samples" "${TAVIMOR_DEMO_OUT:-$winBuild/demo}" "$winBuild"
  exec bash scripts/demo-headless.sh build "$samples" "${TAVIMOR_DEMO_OUT:-build/demo}"
fi

log=$(mktemp)
build/standin/tavimor-standin --port 0 --folder "$samples" --tls "$testCa" >"$log" 2>&1 &
standin=$!
wineFolder=""
stopAll() {
  [ -z "$wineFolder" ] || { wpStop; rm -rf "$wineFolder"; }
  kill "$standin" 2>/dev/null; wait "$standin" 2>/dev/null; rm -f "$log"
}
trap stopAll EXIT

port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "the stand-in picture service did not start:" >&2; cat "$log" >&2; exit 1; }

echo "stand-in picture service on 127.0.0.1:$port serving $samples"
echo "numbers with their own picture: $(ls "$samples" | sed -n 's/\..*//p' | grep -E '^-?[0-9]+$' | sort -n | tr '\n' ' ')"
echo "numbers only today's HTTPS service has a picture for: 20001 (avatar), 20002 (group icon)"
program=(build/app/tavimor)
if [ "$desk" = win32 ]; then
  # shellcheck source=scripts/lib/wineprivate.sh
  source scripts/lib/wineprivate.sh
  wineFolder=$(mktemp -d)
  wpMake "$winBuild" "$wineFolder"
  wpStart
  program=(wine "$winBuild/app/tavimor.exe")
fi
http_proxy="http://127.0.0.1:$port" https_proxy="http://127.0.0.1:$port" no_proxy="" \
  scripts/lib/with-test-ca.sh "$testCa/bundle.pem" "${program[@]}"
