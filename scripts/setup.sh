#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test zq/tavo.
# Quiet and idempotent: apt-get update runs once, and only when something is missing.
set -euo pipefail

PACKAGES=(
  # build and tests
  build-essential cmake pkg-config git
  ccache  # the build uses it when present: CI's fresh clones reuse the objects of earlier runs
  mold  # the linker the build uses when present
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the engine links
  liblua5.1-0-dev lua-filesystem-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev liblzo2-dev
  libogg-dev libtheora-dev libvorbis-dev
  libboost-dev libloki-dev
  # platform layer
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libsndfile1-dev
  libmpg123-dev  # MP3s read to their end: libsndfile stops at its length estimate
  # tools
  libfreetype-dev fonts-dejavu-core
  # benchmark peers
  libpugixml-dev libexpat1-dev
  love  # LÖVE 11 draws the renderer benchmark's reference scene (bench/peers/love); 1.5 MB
  # window smoke test and fuzzing
  xvfb xauth clang libclang-rt-14-dev
  xfonts-base  # the fonts the X server draws the system's message box with
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
