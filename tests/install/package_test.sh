#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB`: a package whose dependencies come from the libraries it links, that
# lintian finds no error in, and whose programs run from where dpkg would unpack them.
source "$(dirname "$0")/check.sh"
need cpack dpkg-deb dpkg-shlibdeps lintian

out=$work/package
check "cpack -G DEB makes a package" cpack -G DEB --config "$MEVRO_BUILD_DIR/CPackConfig.cmake" -B "$out"
deb=$(ls "$out"/mevro_*.deb 2>/dev/null | head -1)
check "the package is named for the program and its version" test -f "$out/mevro_${MEVRO_VERSION}_amd64.deb"

depends=$(dpkg-deb -f "$deb" Depends 2>&1)
depends_on() {
    local package
    for package in "$@"; do
        grep -qE "(^|, )${package//+/\\+}( |,|$)" <<<"$depends" || { echo "Depends: $depends"; return 1; }
    done
}
check "its dependencies are the libraries it links, found by dpkg-shlibdeps" \
    depends_on libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6
check "it depends on Qt's X11 platform plugin, which no link names" depends_on qt6-qpa-plugins
check "it depends on libcurl, opened only when a link check runs" \
    bash -c 'grep -qE "(^|, )libcurl4t64 \| libcurl4( |,|$)" <<<"$1" || { echo "Depends: $1"; false; }' _ "$depends"

no_lintian_error() {
    local report
    report=$(lintian --tag-display-limit 0 "$deb" 2>&1)
    ! grep -E "^E: " <<<"$report" || return 1
}
check "lintian reports no error" no_lintian_error

root=$work/root
check "dpkg-deb unpacks it" dpkg-deb -x "$deb" "$root"
version_output=$(env -u LD_LIBRARY_PATH -u DISPLAY "$root/usr/bin/mevro" --version 2>&1)
check "the unpacked mevro --version runs" test "$version_output" = "mevro ${MEVRO_VERSION%.*}"
check "the unpacked mevro-cli --help runs" \
    bash -c 'env -u LD_LIBRARY_PATH "$1" --help | grep -q "^Usage: mevro-cli"' _ "$root/usr/bin/mevro-cli"
check "the unpacked mevro-cli reads a catalogue" \
    bash -c 'mkdir "$2/data" && printf " 1\r\nLinks\r\n" > "$2/data/Label.son" &&
             env -u LD_LIBRARY_PATH "$1" --data-dir "$2/data" sections | grep -qx "1	Links	no"' _ \
    "$root/usr/bin/mevro-cli" "$work"
check "the package installs under /usr" test -f "$root/usr/share/applications/$MEVRO_APP_ID.desktop"

summary
