# The session the end-to-end checks with today's HTTPS service share, sourced by them with
# their arguments (<build dir> <artifact folder>) and checkName set: a fresh work folder,
# fail(), the samples in $samples, and then
#   tlsSessionStart [STANDIN OPTION...]  Xvfb with openbox, the stand-in playing both
#                    services with the build's test authority, and the program, which
#                    trusts that authority only through scripts/lib/with-test-ca.sh;
#                    https_proxy points at the stand-in
#   boxShows KIND FILE  true when the kind's box shows the picture FILE (difference
#                    below 0.06); lastDifference keeps the last difference measured

build=$(cd "$1" && pwd)
mkdir -p "$2"
artifacts=$(cd "$2" && pwd)
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
bundle=$build/standin/test-ca/bundle.pem
[ -f "$bundle" ] || { echo "no test authority at $bundle" >&2; exit 2; }

xsWork=$(mktemp -d)
# shellcheck source=scripts/lib/xsession.sh
source "$scripts/lib/xsession.sh"
# shellcheck source=scripts/lib/expected-box.sh
source "$scripts/lib/expected-box.sh"
trap 'xsStopAll; rm -rf "$xsWork"' EXIT

fail() {
    echo "FAIL ($checkName): $*" >&2
    [ -f "$xsWork/last.png" ] && cp "$xsWork/last.png" "$artifacts/${checkName// /-}-failed.png"
    xsShowLogs
    exit 1
}

samples=$xsWork/samples
"$build/standin/make-samples" "$samples" >/dev/null

tlsSessionStart() {
    unset HTTPS_PROXY all_proxy ALL_PROXY
    xsStartDisplay || fail "no X server"
    xsStartStandin "$build/standin/tavimor-standin" "$samples" --tls "$build/standin/test-ca" "$@" ||
        fail "no stand-in"
    export https_proxy="http://127.0.0.1:$xsPort"
    xsStartProgram "$scripts/lib/with-test-ca.sh" "$bundle" "$build/app/tavimor" ||
        fail "the program did not show its window"
}

lastDifference=""
boxShows() {
    local kind=$1 file=$2 d expected
    expected=$xsWork/expected-$(basename "$file").png
    [ -f "$expected" ] || expectedBox "$file" 0 "$expected"
    xsShot "$xsWork/last.png" || return 1
    # shellcheck disable=SC2046
    xsCrop "$xsWork/last.png" "$xsWork/box.png" $(xsPictureRect "$kind")
    d=$(difference "$xsWork/box.png" "$expected")
    lastDifference=$d
    awk -v d="$d" 'BEGIN { exit !(d != "" && d < 0.06) }'
}
