#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building and running Mevro needs; with --tests
# also what only the tests and benchmarks need (X server, window manager, Wayland
# compositors with the Screenshot portal and PipeWire, browsers, accessibility bus, peers
# such as buku, clang for fuzzing, packaging validators).
# Safe to run again: packages already present are left as they are.
#   install-deps.sh [--tests]     installs
#   install-deps.sh --list-build  prints the packages the programs build from, one a line
set -euo pipefail

# What the programs build from; debian/control's Build-Depends names the same packages
# (a test compares the two lists).
build_packages=(
  cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libgl-dev libxkbcommon-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-util-dev libxcb-damage0-dev
  libwayland-dev libwayland-bin
  libturbojpeg0-dev libatspi2.0-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev
)
# Beside them: the compiler, ccache, the libraries of the tests and benchmarks that the
# default build compiles, and what the programs use when they run.
packages=(
  build-essential ccache "${build_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  libqt6svg6 qt6-qpa-plugins qt6-wayland at-spi2-core dbus xdg-utils fonts-dejavu-core
)
test_packages=(
  xvfb xauth x11-utils x11-apps xterm openbox trayer xdotool imagemagick dbus-x11
  sway
  chromium firefox-esr
  kwin-wayland
  clang libclang-rt-14-dev clang-format
  buku sqlite3 python3 openssl curl hyperfine jq
  desktop-file-utils appstream lintian man-db bash-completion dpkg-dev fakeroot file
  debhelper devscripts
  sway swaybg weston pipewire grim
  xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
)

with_tests=0
for arg in "$@"; do
  case "$arg" in
    --tests) with_tests=1 ;;
    --list-build) printf '%s\n' "${build_packages[@]}"; exit 0 ;;
    *) echo "usage: $0 [--tests | --list-build]" >&2; exit 2 ;;
  esac
done

if [ "$with_tests" -eq 1 ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
