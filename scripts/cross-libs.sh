#!/usr/bin/env bash
# Cross-builds the picture libraries the Windows program links statically, from
# Debian's own source packages of the versions the Linux program uses:
# libjpeg-turbo, libdeflate (PNG image data) and libpng (which only the tests use,
# to write PNGs; zlib comes prebuilt as libz-mingw-w64-dev).
#   scripts/cross-libs.sh [BUILD_DIR [TOOLCHAIN]]
#     (default build-win32 and cmake/mingw-i686.cmake; cmake/mingw-x86_64.cmake for 64 bits)
# Sources land in BUILD_DIR/sources, the installed libraries in BUILD_DIR/deps.
# A library already installed there at its version is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$(realpath -m "${1:-build-win32}")
sources=$root/sources
deps=$root/deps
toolchain=$(realpath "${2:-cmake/mingw-i686.cmake}")
mingwPrefix=$(sed -n 's/^set(mingwPrefix \(.*\))$/\1/p' "$toolchain")
mkdir -p "$sources" "$deps"

# The source version of the Debian package the Linux program links against.
sourceVersion() {
  dpkg-query -W -f='${source:Version}\n' "$1" 2>/dev/null | head -1 || true
}

# Downloads source package NAME at VERSION, or, when the archive no longer holds
# that revision, at the newest revision it holds. Prints the version fetched.
downloadSource() {
  local name=$1 version=$2 v
  for v in "$version" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rV); do
    if apt-get source -qq --download-only "$name=$v" >/dev/null 2>&1; then
      echo "$v"
      return 0
    fi
  done
  echo "cross-libs: no source of $name in the archive (deb-src entries and apt-get update?)" >&2
  return 1
}

# Unpacks source package NAME (at VERSION when the archive still has it) into
# $sources and prints the folder it unpacked to.
unpackSource() {
  local name=$1 version=$2 fetched dir
  dir=$sources/$name
  if [ ! -d "$dir" ]; then
    fetched=$(cd "$sources" && downloadSource "$name" "$version")
    echo "cross-libs: $name $fetched (the Linux program links $version)" >&2
    (cd "$sources" && dpkg-source --no-check -x "${name}_${fetched#*:}.dsc" "$dir" >/dev/null)
  fi
  echo "$dir"
}

crossBuild() {
  local srcDir=$1 buildDir=$2
  shift 2
  cmake -S "$srcDir" -B "$buildDir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -Wno-dev "$@" >/dev/null
  cmake --build "$buildDir" -j 2 >/dev/null
  cmake --install "$buildDir" >/dev/null
}

jpegVersion=$(sourceVersion libjpeg62-turbo)
jpegVersion=${jpegVersion:-1:2.1.5-2}
if [ "$(cat "$deps/.libjpeg-turbo" 2>/dev/null)" != "$jpegVersion" ]; then
  dir=$(unpackSource libjpeg-turbo "$jpegVersion")
  crossBuild "$dir" "$root/libs-build/libjpeg-turbo" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
  echo "$jpegVersion" > "$deps/.libjpeg-turbo"
fi

# libdeflate 1.14 builds with its own Makefile, which knows mingw by the compiler's
# -dumpmachine; only its static library is installed, as libdeflate.a.
deflateVersion=$(sourceVersion libdeflate0)
deflateVersion=${deflateVersion:-1.14-1}
if [ "$(cat "$deps/.libdeflate" 2>/dev/null)" != "$deflateVersion" ]; then
  dir=$(unpackSource libdeflate "$deflateVersion")
  make -C "$dir" -j 2 CC="$mingwPrefix-gcc" AR="$mingwPrefix-ar" libdeflatestatic.lib >/dev/null
  install -D -m644 "$dir/libdeflatestatic.lib" "$deps/lib/libdeflate.a"
  install -D -m644 "$dir/libdeflate.h" "$deps/include/libdeflate.h"
  echo "$deflateVersion" > "$deps/.libdeflate"
fi

pngVersion=$(sourceVersion libpng16-16)
pngVersion=${pngVersion:-1.6.39-2}
if [ "$(cat "$deps/.libpng" 2>/dev/null)" != "$pngVersion" ]; then
  dir=$(unpackSource libpng1.6 "$pngVersion")
  crossBuild "$dir" "$root/libs-build/libpng" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="/usr/$mingwPrefix/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$mingwPrefix/include"
  echo "$pngVersion" > "$deps/.libpng"
fi
