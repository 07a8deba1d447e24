#!/usr/bin/env bash
# Builds the Debian package of a built tree with CPack and checks it:
#   - its declared dependencies name libcurl (loaded at run time) and the linked
#     libraries that dpkg-shlibdeps found (Qt, libjpeg, the C and C++ libraries);
#   - it holds exactly the expected files, its icons are PNGs of their folder's size and
#     its menu entry is valid;
#   - its long description is flowing text: paragraphs of lines indented by one space;
#   - lintian finds no errors in it, nor (with its informational tags) a missing
#     hardening flag;
#   - it installs into a throw-away root (its own dpkg database) and, removed again,
#     leaves nothing behind.
#   package_check.sh <build dir>
set -euo pipefail

build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL (package): $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
deb=$(find "$work/out" -maxdepth 1 -name 'tavimor_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack wrote no tavimor_*.deb"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# ---- declared dependencies
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in 'libcurl4 (>= ' 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'libjpeg62-turbo' 'libc6 (>= ' 'libstdc++6'; do
    grep -qF "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

# ---- the long description: lines indented by one space, " ." between paragraphs;
# a line indented by more is shown as fixed layout by package front-ends
dpkg-deb -f "$deb" Description | tail -n +2 >"$work/description"
[ -s "$work/description" ] || fail "the package has no long description"
if grep -vE '^ ([^ .].*|\.)$' "$work/description" >&2; then
    fail "these long description lines are not flowing text indented by one space"
fi

# ---- the files
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./|/|' | sort >"$work/files"
{
    echo /usr/bin/tavimor
    echo /usr/share/applications/tavimor.desktop
    echo /usr/share/doc/tavimor/changelog.gz
    echo /usr/share/doc/tavimor/copyright
    for size in 16 32 48 64 128 256; do echo "/usr/share/icons/hicolor/${size}x$size/apps/tavimor.png"; done
    echo /usr/share/man/man1/tavimor.1.gz
} | sort >"$work/expected"
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from the expected list (- expected, + packaged)"

dpkg-deb -x "$deb" "$work/extracted"
for size in 16 32 48 64 128 256; do
    png=$work/extracted/usr/share/icons/hicolor/${size}x$size/apps/tavimor.png
    [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x$size" ] || fail "the ${size}x$size icon is $(identify -format '%m %wx%h' "$png")"
done
[ -x "$work/extracted/usr/bin/tavimor" ] || fail "the program is not executable"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$work/extracted/usr/share/applications/tavimor.desktop" || fail "the menu entry is not valid"
fi
for key in 'Name' 'Name\[zh_CN\]' 'GenericName' 'GenericName\[zh_CN\]' 'Comment' 'Comment\[zh_CN\]' 'Categories' 'Icon'; do
    grep -q "^$key=." "$work/extracted/usr/share/applications/tavimor.desktop" || fail "the menu entry has no $key"
done

# ---- lintian
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh installs it)"
lintian -I --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors, $(grep -c '^W:' "$work/lintian.log" || true) warnings, $(grep -c '^I:' "$work/lintian.log" || true) notes"
grep '^[EWI]:' "$work/lintian.log" || true
if grep -E '^[EWI]: tavimor: hardening-' "$work/lintian.log" >&2; then
    fail "lintian finds the program built without a hardening flag"
fi

# ---- install into a throw-away root and remove again
root=$work/root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package into the throw-away root"; }
dpkg --root="$root" -L tavimor | sort >"$work/listed"
while read -r file; do
    [ -f "$root$file" ] || fail "$file is not installed"
    grep -qxF "$file" "$work/listed" || fail "dpkg does not list $file as the package's"
done <"$work/expected"
cmp -s "$root/usr/bin/tavimor" "$work/extracted/usr/bin/tavimor" || fail "the installed program differs from the packaged one"
dpkg --root="$root" --force-not-root --purge tavimor >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not remove the package"; }
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/*")
[ -z "$left" ] || fail "removing the package left: $left"
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' tavimor 2>/dev/null || true)" != "install ok installed" ] ||
    fail "dpkg still counts the package as installed"
echo "PASS (package): installed into a throw-away root and removed without a trace"
