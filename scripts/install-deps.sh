#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need.
# Idempotent: does nothing when every package is already there.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libgl-dev
  zlib1g-dev libdeflate-dev libjpeg-dev libpcre2-dev libtiff-dev libxlsxwriter-dev libminizip-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  xdg-utils
  # independent readers and writers that the tests run
  exif libjpeg-turbo-progs libtiff-tools python3 python3-minimal python3-tifffile libxml2-utils ffmpeg imagemagick
  unrtf enscript poppler-utils
  # the metrics of "Arial" and "Courier New" for printed pages
  fonts-liberation2
  # the catalogue's file and its enciphered copies, read by their own tools
  sqlite3 openssl
  # the program on a virtual display, driven as a user drives it
  xvfb xauth xdotool openbox metacity wmctrl x11-utils
  # Qt's further image readers and writers; giflib writes GIF
  qt6-image-formats-plugins libgif-dev
  # the glyphs of buttons and tool bars: SVG icons of a theme, drawn by Qt Svg
  breeze-icon-theme qt6-svg-dev
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
