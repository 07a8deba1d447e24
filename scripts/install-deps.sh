#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing, benchmarking and
# running the program need, the Windows cross build and Wine included (the i386
# architecture for wine32, deb-src entries for the libraries built from Debian's
# own sources; meson and libglib2.0-dev build qemu-i386 for scripts/lib/wine32,
# whose Wine needs wine32-preloader; libfaketime for both architectures fakes the
# clock for the Windows program). Run as root; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-private-dev libcurl4-openssl-dev libjpeg-dev libpng-dev libdeflate-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-microhei
  xvfb xauth xdotool x11-utils imagemagick openbox python3-tk
  clang libclang-rt-14-dev
  libstb-dev libjpeg-turbo-progs libgif-dev libsdl2-image-dev
  curl iproute2 util-linux procps time libssl-dev valgrind
  lintian desktop-file-utils
  wine wine32:i386 wine64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  libz-mingw-w64-dev nasm nsis dpkg-dev googletest
  wine32-preloader:i386 meson libglib2.0-dev faketime libfaketime libfaketime:i386
  g++-multilib qemu-user-static libjpeg-dev:i386 libpng-dev:i386 zlib1g-dev:i386 libdeflate-dev:i386 libcurl4-openssl-dev:i386 libgtest-dev:i386
)

# wine32 is an i386 package; apt-get source needs deb-src entries.
needI386=0
dpkg --print-foreign-architectures | grep -qx i386 || needI386=1
needSources=0
grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/ || needSources=1

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $needI386 -eq 0 ] && [ $needSources -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: installing needs root; missing: ${missing[*]}" \
       "$([ $needI386 -eq 1 ] && echo '(and the i386 architecture)')" \
       "$([ $needSources -eq 1 ] && echo '(and deb-src entries)')" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
[ $needI386 -eq 1 ] && dpkg --add-architecture i386
if [ $needSources -eq 1 ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/debian-src.sources
  else
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > /etc/apt/sources.list.d/debian-src.list
  fi
fi
apt-get update -qq
[ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}"
