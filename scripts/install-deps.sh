#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing, benchmarking and
# running the program need. Run as root; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libcurl4-openssl-dev libjpeg-dev libpng-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-microhei
  xvfb xauth xdotool x11-utils imagemagick openbox
  clang libclang-rt-14-dev
  libstb-dev libjpeg-turbo-progs libgif-dev
  curl iproute2 util-linux procps time
  lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
