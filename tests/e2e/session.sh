# The session every Linux end-to-end script opens with, sourced by it with its arguments
# (<build dir> <artifact folder> ...) and checkName set: build, artifacts and scripts, a
# fresh work folder removed at the end with everything started in it, the X session's and
# the expected box's helpers, fail(), and the stand-in's samples in $samples.

build=$(cd "$1" && pwd)
mkdir -p "$2"
artifacts=$(cd "$2" && pwd)
scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)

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
