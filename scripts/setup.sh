#!/bin/sh
# Installs the Debian packages that the build and the tests need. Safe to run again.
set -eu

packages="
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  python3 lua5.4
  zlib1g-dev libdeflate-dev libssl-dev libcurl4-openssl-dev libcrypto++-dev libexpat1-dev
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev libgif-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libbullet-dev
  libsdl2-dev libsndfile1-dev libsamplerate0-dev libx11-dev xvfb xdotool imagemagick
  libgtk-3-dev
"
# Callers may ask for more, e.g. the benchmarks' peers: OV_EXTRA_PACKAGES=povray scripts/setup.sh
packages="$packages ${OV_EXTRA_PACKAGES:-}"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q --no-install-recommends $missing
