#!/usr/bin/env bash
# Installs every Debian package that building and running Mevro needs; with --tests
# also what only the tests and benchmarks need (X server, window manager, browsers,
# accessibility bus, peers such as buku, clang for fuzzing, packaging validators).
# Safe to run again: packages already present are left as they are.
set -euo pipefail

with_tests=0
for arg in "$@"; do
  case "$arg" in
    --tests) with_tests=1 ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
  esac
done

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libgl-dev libxkbcommon-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-image0-dev libxcb-util-dev
  libturbojpeg0-dev libatspi2.0-dev at-spi2-core dbus
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xdg-utils fonts-dejavu-core
)
test_packages=(
  xvfb xauth x11-utils x11-apps xterm openbox trayer xdotool imagemagick dbus-x11
  chromium firefox-esr
  clang libclang-rt-14-dev
  buku sqlite3 python3 openssl curl hyperfine
  desktop-file-utils appstream lintian man-db bash-completion dpkg-dev fakeroot file
)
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
