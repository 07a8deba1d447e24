#!/usr/bin/env bash
# The real program of the ASan and UBSan build on its own X server (Xvfb with openbox),
# with the stand-in picture service as its http proxy: one avatar lookup of each still
# format the samples hold (JPEG colour and greyscale, BMP 24 and 8 bits, ICO, CUR, PCX
# 8 bits and 1 bit, PNG), each seen reaching the stand-in and then drawn in the box; then Esc
# closes the window. Passes when every picture showed, the exit code is 0 and neither
# the program nor the stand-in wrote a sanitizer report.
#   asan_smoke.sh <program> <stand-in> <make-samples> <artifact folder>
# The page opener (xdg-open) is replaced by one that only records. Waits are long enough
# for a sanitizer build on a busy machine; only a hang runs into them.
set -euo pipefail

program=$1
standin=$2
makeSamples=$3
artifacts=$4
here=$(cd "$(dirname "$0")" && pwd)

xsWork=$(mktemp -d)
# shellcheck source=../../scripts/lib/xsession.sh
source "$here/../../scripts/lib/xsession.sh"
trap 'xsStopAll; rm -rf "$xsWork"' EXIT

# Sanitizer reports go to files of their own (one per process and tool), whatever else
# is set.
reports=$xsWork/sanitizer
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:log_path=$reports"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}:log_path=$reports"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../lsan.supp}"

fail() {
    echo "FAIL: $*" >&2
    xsShowLogs
    for report in "$reports".*; do
        [ -e "$report" ] && { echo "--- $report:" >&2; head -n 60 "$report" >&2; }
    done
    exit 1
}

samples=$xsWork/samples
"$makeSamples" "$samples" >/dev/null || fail "make-samples failed"
mkdir -p "$artifacts"

xsStartDisplay || fail "no X server"
xsStartStandin "$standin" "$samples" || fail "the stand-in did not start"
xsStartProgram "$program" || fail "the program's window did not appear"

# The avatar box's pixels, as raw RGB, into $1.
boxPixels() {
    # shellcheck disable=SC2046
    xsShot "$xsWork/shot.png" && xsCrop "$xsWork/shot.png" "$xsWork/box.png" $(xsPictureRect avatar) &&
        convert-im6.q16 "$xsWork/box.png" "rgb:$1"
}
# The box shows a picture other than the one before.
newPictureShown() {
    boxPixels "$xsWork/now.rgb" || return 1
    xsPictureShown avatar && ! cmp -s "$xsWork/now.rgb" "$xsWork/before.rgb"
}
requested() { grep -q "&uin=$1 HTTP/1.0\$" "$xsWork/standin.log"; }
# Succeeds when the command does, or at once when the program has ended.
whileRunning() { ! kill -0 "$xsProgramPid" 2>/dev/null || "$@"; }
programRuns() { kill -0 "$xsProgramPid" 2>/dev/null || fail "the program ended during the lookup of $1"; }

boxPixels "$xsWork/before.rgb" || fail "cannot take a screenshot"
while read -r uin format; do
    echo "-- lookup of $uin: $format"
    xsLookup avatar "$uin"
    xsWaitFor 60 whileRunning requested "$uin" || fail "the lookup of $uin did not reach the stand-in"
    programRuns "$uin"
    xsWaitFor 60 whileRunning newPictureShown || fail "the $format of $uin was not drawn"
    programRuns "$uin"
    cp "$xsWork/box.png" "$artifacts/asan-$uin.png"
    mv "$xsWork/now.rgb" "$xsWork/before.rgb"
done <<'EOF'
10001 JPEG, colour
10002 JPEG, greyscale
10003 BMP, 24 bits
10004 BMP, 8 bits
10006 ICO
10007 CUR
10008 PCX, 8 bits
10009 PCX, 1 bit
10011 PNG, with alpha
EOF

echo "-- closing with Esc"
timeout 5 xdotool windowactivate --sync "$xsWindow" >/dev/null 2>&1 || true
xdotool key Escape
# The leak check at exit of a sanitizer build takes a while.
xsWaitFor 60 sh -c "! kill -0 $xsProgramPid 2>/dev/null" || fail "Esc did not end the program"
status=0
wait "$xsProgramPid" || status=$?
xsProgramPid=""
[ "$status" = 0 ] || fail "the program ended with exit code $status"

xsStopProcess "$xsStandinPid"
xsStandinPid=""
# A report file may also hold only the list of suppressions used; a finding says ERROR
# (ASan, LSan), runtime error (UBSan) or SUMMARY.
finding='ERROR: [A-Za-z]*Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer'
for output in "$reports".* "$xsWork/program.log" "$xsWork/standin.log"; do
    [ -e "$output" ] || continue
    grep -E -q "$finding" "$output" && fail "a sanitizer report is in $(basename "$output")"
done
opened=0
[ -f "$xsWork/opened" ] && opened=$(wc -l <"$xsWork/opened")
echo "PASS: 8 lookups drawn, exit code 0, no sanitizer report; the opener was called $opened time(s)"
