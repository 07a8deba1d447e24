#!/usr/bin/env bash
# Configures and builds one flavour of the project, or only the named targets of it.
#   scripts/build.sh [release|asan|tsan|fuzz|win32|win64|i386] [TARGET...]   (default release, everything)
# Build folders: build/, build-asan/, build-tsan/, build-fuzz/, build-win32/ (the Windows
# program cross-built with mingw-w64, its libraries first built by scripts/cross-libs.sh),
# build-win64/ (the same for 64-bit Windows, for machines whose Wine runs only 64-bit programs),
# build-i386/ (the logic and its Qt-free tests for 32-bit x86 Linux, run under qemu-i386 where
# the kernel refuses 32-bit programs).
set -euo pipefail
cd "$(dirname "$0")/.."

# What building needs comes first: as root install-deps installs what is missing;
# as another user it names what is missing, and the build goes on without it.
scripts/install-deps.sh || [ "$(id -u)" -ne 0 ]

flavour=${1:-release}
shift || true
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
jobs=$(nproc)
case "$flavour" in
  release) dir=build; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMOR_WERROR=ON) ;;
  asan)    dir=build-asan; args=(-DCMAKE_BUILD_TYPE=Debug -DTAVIMOR_SANITIZE=ON -DTAVIMOR_BENCH=OFF -DTAVIMOR_WERROR=ON) ;;
  tsan)    dir=build-tsan; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMOR_TSAN=ON -DTAVIMOR_BENCH=OFF -DTAVIMOR_WERROR=ON) ;;
  fuzz)    dir=build-fuzz; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMOR_FUZZ=ON
                                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  win32|win64)
           dir=build-$flavour toolchain=cmake/mingw-i686.cmake
           [ "$flavour" = win64 ] && toolchain=cmake/mingw-x86_64.cmake
           scripts/cross-libs.sh "$dir" "$toolchain"
           args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTAVIMOR_DESK=win32
                 -DTAVIMOR_CROSS_ROOT="$PWD/$dir/deps" -DCMAKE_BUILD_TYPE=Release -DTAVIMOR_WERROR=ON
                 "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
  i386)    dir=build-i386; args=(-DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake -DTAVIMOR_DESK=none
                                 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIMOR_WERROR=ON) ;;
  *) echo "usage: $0 [release|asan|tsan|fuzz|win32|win64|i386]" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
