#!/usr/bin/env bash
# Installs what building, running and testing need, when it is missing (Debian 12).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfluidsynth-dev libfreetype-dev
          fonts-ipafont-gothic timgm6mb-soundfont libpng-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth imagemagick sox icoutils libx11-dev
          xserver-xorg-core xserver-xorg-video-dummy openbox x11-xserver-utils x11-utils xdotool
          binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 python3-mido
          clang libclang-rt-dev
          emscripten node-acorn chromium chromium-driver python3-selenium
          desktop-file-utils appstream dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The web build installs its synthesizer with npm; a machine with no Node at all gets Debian's.
if ! command -v npm >/dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
