#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian source package: `dpkg-buildpackage -us -uc -b` on a copy of the tree (the
# tree itself stays clean) builds the package and its -dbgsym; lintian finds neither an
# error nor a warning; the programs are hardened and stripped, their symbols in -dbgsym;
# and the package holds what `cmake --install` installs, with the licence named.
source "$(dirname "$0")/check.sh"
need dpkg-buildpackage dpkg-deb lintian hardening-check objdump file strings

# What the tree holds before: dpkg-buildpackage must add nothing to it.
tree_listing() { (cd "$MEVRO_SOURCE_DIR" && ls -A . debian); }
tree_before=$(tree_listing)

version=${MEVRO_VERSION}-1
arch=$(dpkg --print-architecture)
source_copy=$work/mevro-$MEVRO_VERSION
mkdir -p "$source_copy"
tar -C "$MEVRO_SOURCE_DIR" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . |
    tar -C "$source_copy" -xf -

# One build of two jobs; the tests are the source tree's own, not the package build's.
# The copy's path is in every compile line, so a compiler cache would only fill up.
build() {
    (cd "$source_copy" && CCACHE_DISABLE=1 DEB_BUILD_OPTIONS="parallel=2 nocheck" \
        dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1) || { tail -n 40 "$work/build.log"; return 1; }
}
check "dpkg-buildpackage -us -uc -b builds the packages" build
deb=$work/mevro_${version}_$arch.deb
dbgsym=$work/mevro-dbgsym_${version}_$arch.deb
changes=$work/mevro_${version}_$arch.changes
check "the package is named for the program and the Debian version" test -f "$deb"
check "the debug symbols are a package of their own" test -f "$dbgsym"
check "the source tree is left as it was" test "$(tree_listing)" = "$tree_before"

lintian_clean() {
    local report
    report=$(lintian --tag-display-limit 0 "$changes" 2>&1)
    ! grep -E '^(E|W): ' <<<"$report"
}
check "lintian reports no error and no warning" lintian_clean

root=$work/root
check "dpkg-deb unpacks it" dpkg-deb -x "$deb" "$root"
for program in mevro mevro-cli; do
    check "hardening-check passes on $program" hardened "$root/usr/bin/$program"
    check "$program is stripped" bash -c 'file -L "$1" | grep -q ", stripped"' _ "$root/usr/bin/$program"
done
check "-dbgsym holds the programs' debug symbols" \
    bash -c 'dpkg-deb -c "$1" | grep -c "/usr/lib/debug/.build-id/.*\.debug$" | grep -qx 2' _ "$dbgsym"

expected=(usr/bin/mevro usr/bin/mevro-cli
    "usr/share/applications/$MEVRO_APP_ID.desktop"
    "usr/share/metainfo/$MEVRO_APP_ID.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$MEVRO_APP_ID.svg"
    "usr/share/icons/hicolor/48x48/apps/$MEVRO_APP_ID.png"
    usr/share/man/man1/mevro.1.gz usr/share/man/man1/mevro-cli.1.gz
    usr/share/bash-completion/completions/mevro-cli
    usr/share/doc/mevro/copyright usr/share/doc/mevro/guide/index.html)
all_packaged() {
    local f
    for f in "${expected[@]}"; do [ -f "$root/$f" ] || { echo "missing /$f"; return 1; }; done
}
check "the package holds the programs, entry, icons, metadata, pages and completion" all_packaged
check "its copyright names the GPL, version 3 or later" \
    grep -qx "License: GPL-3.0-or-later" "$root/usr/share/doc/mevro/copyright"
check "the metadata names the program's licence" \
    grep -q "<project_license>GPL-3.0-or-later</project_license>" "$root/usr/share/metainfo/$MEVRO_APP_ID.metainfo.xml"
# The About box's text is a UTF-16 literal in the program.
check "the packaged mevro's About names the licence" \
    bash -c 'strings -el "$1" | grep -q "GPL-3.0-or-later"' _ "$root/usr/bin/mevro"

version_output=$(env -u LD_LIBRARY_PATH -u DISPLAY "$root/usr/bin/mevro" --version 2>&1)
check "the packaged mevro --version runs" test "$version_output" = "mevro ${MEVRO_VERSION%.*}"
check "the packaged mevro-cli reads a catalogue" \
    bash -c 'mkdir "$2/data" && printf " 1\r\nLinks\r\n" > "$2/data/Label.son" &&
             env -u LD_LIBRARY_PATH "$1" --data-dir "$2/data" sections | grep -qx "1	Links	no"' _ \
    "$root/usr/bin/mevro-cli" "$work"

summary
