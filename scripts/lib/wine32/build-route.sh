#!/usr/bin/env bash
# Builds what scripts/lib/wine32/wine needs where the kernel refuses 32-bit programs, once:
#   qemu-i386      qemu 7.2's linux-user emulator from Debian's own source, static, with
#                  qemu-i386-wine.patch (about 40 s of one core)
#   shim/          trapfix.c and time64fake.c, each for i386 (lib/i386-linux-gnu/) and for
#                  the 64-bit processes (lib/x86_64-linux-gnu/), so that one LD_PRELOAD
#                  with $LIB serves both (trapfix.c is empty there)
# Where 32-bit programs run only the shims are built (time64fake.c serves a faked clock
# there too); what is there and up to date is kept.
# Needs (scripts/install-deps.sh): deb-src entries, meson, ninja-build, libglib2.0-dev,
# pkg-config, gcc-multilib, and wine32-preloader:i386 for the route itself.
#   scripts/lib/wine32/build-route.sh [FOLDER]   (default build-wine32 at the top)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
route=$(realpath -m "${1:-$here/../../../build-wine32}")

mkdir -p "$route"
started=$SECONDS

# The shims: rebuilt when their sources change.
shim=$route/shim
for name in trapfix time64fake; do
  built=$shim/lib/i386-linux-gnu/lib$name.so
  if [ ! -f "$built" ] || [ "$here/$name.c" -nt "$built" ]; then
    mkdir -p "$shim/lib/i386-linux-gnu" "$shim/lib/x86_64-linux-gnu"
    gcc -m32 -O2 -shared -fPIC -fno-stack-protector -Wall -Wextra -o "$built" "$here/$name.c" -ldl
    gcc -O2 -shared -fPIC -Wall -Wextra -o "$shim/lib/x86_64-linux-gnu/lib$name.so" "$here/$name.c" -ldl
  fi
done

if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "wine32 route: shims in $shim; qemu-i386 not needed, this kernel runs Wine's 32-bit loader"
  exit 0
fi


# qemu-i386: rebuilt when the patch or Debian's source version changes.
version=$(apt-cache showsrc qemu 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | head -n 1)
stamp="$version $(sha256sum <"$here/qemu-i386-wine.patch" | cut -c1-16)"
if [ ! -x "$route/qemu-i386" ] || [ "$(cat "$route/qemu-i386.stamp" 2>/dev/null)" != "$stamp" ]; then
  [ -n "$version" ] || { echo "wine32 route: no qemu source package (deb-src entries, apt-get update?)" >&2; exit 1; }
  rm -rf "$route/src"
  mkdir -p "$route/src"
  (cd "$route/src" && apt-get source -qq "qemu=$version" >"$route/src.log" 2>&1) ||
    { cat "$route/src.log" >&2; exit 1; }
  src=$(find "$route/src" -mindepth 1 -maxdepth 1 -type d -name 'qemu-*' | head -n 1)
  patch -d "$src" -p1 --quiet <"$here/qemu-i386-wine.patch"
  mkdir -p "$src/build"
  (cd "$src/build" && ../configure --target-list=i386-linux-user --static --disable-system \
      --disable-tools --disable-docs --disable-werror >"$route/configure.log" 2>&1) ||
    { tail -n 30 "$route/configure.log" >&2; exit 1; }
  ninja -C "$src/build" -j 2 qemu-i386 >"$route/ninja.log" 2>&1 || { tail -n 30 "$route/ninja.log" >&2; exit 1; }
  cp "$src/build/qemu-i386" "$route/qemu-i386"
  echo "$stamp" >"$route/qemu-i386.stamp"
  rm -rf "$route/src"
fi
echo "wine32 route: ready in $route ($((SECONDS - started)) s)"
