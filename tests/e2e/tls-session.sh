# The session the end-to-end checks with today's HTTPS service share, sourced by them with
# their arguments (<build dir> <artifact folder>) and checkName set: what session.sh gives,
# and then
#   tlsSessionStart [STANDIN OPTION...]  Xvfb with openbox, the stand-in playing both
#                    services with the build's test authority, and the program, which
#                    trusts that authority only through scripts/lib/with-test-ca.sh;
#                    https_proxy points at the stand-in
#   boxShows KIND FILE  true when the kind's box shows the picture FILE (difference
#                    below 0.06); lastDifference keeps the last difference measured

# shellcheck source=tests/e2e/session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
bundle=$build/standin/test-ca/bundle.pem
[ -f "$bundle" ] || { echo "no test authority at $bundle" >&2; exit 2; }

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
