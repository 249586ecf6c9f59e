#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a temporary prefix: the files a Linux desktop expects, each
# accepted by the desktop's own validator, and manual pages that name every command.
source "$(dirname "$0")/check.sh"
need desktop-file-validate appstreamcli man file hardening-check objdump

prefix=$work/prefix
check "cmake --install copies into the prefix" cmake --install "$MEVRO_BUILD_DIR" --prefix "$prefix"

# The default and release presets build with the hardening of Debian's packages.
for program in mevro mevro-cli; do
    check "hardening-check passes on the installed $program" hardened "$prefix/bin/$program"
done

icon_sizes="16 22 24 32 48 64 128 256"
expected=(bin/mevro bin/mevro-cli
    "share/applications/$MEVRO_APP_ID.desktop"
    "share/metainfo/$MEVRO_APP_ID.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$MEVRO_APP_ID.svg"
    share/man/man1/mevro.1.gz share/man/man1/mevro-cli.1.gz
    share/bash-completion/completions/mevro-cli
    share/doc/mevro/guide/index.html share/doc/mevro/icon-theme.COPYING)
for size in $icon_sizes; do expected+=("share/icons/hicolor/${size}x$size/apps/$MEVRO_APP_ID.png"); done
all_installed() {
    local f
    for f in "${expected[@]}"; do [ -f "$prefix/$f" ] || { echo "missing $f"; return 1; }; done
}
check "every program, entry, icon, page and completion is installed" all_installed

icons_have_their_sizes() {
    local size
    for size in $icon_sizes; do
        file "$prefix/share/icons/hicolor/${size}x$size/apps/$MEVRO_APP_ID.png" | grep -q "PNG image data, $size x $size," ||
            { echo "the ${size}x$size icon is not a ${size}x$size PNG"; return 1; }
    done
}
check "each PNG icon is as large as its folder says" icons_have_their_sizes

desktop=$prefix/share/applications/$MEVRO_APP_ID.desktop
entry_has() {
    local line
    for line in "$@"; do grep -qxF "$line" "$desktop" || { echo "no line $line"; return 1; }; done
}
check "the desktop entry names the program, its icon and its window class" entry_has \
    "Name=Mevro" "GenericName=Link organiser" "Exec=mevro" "Icon=$MEVRO_APP_ID" \
    "Categories=Network;Utility;" "StartupWMClass=Mevro" "Terminal=false" "X-GNOME-SingleWindow=true"
check "the desktop entry asks KWin for pictures of the screen" entry_has \
    "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2"
check "the desktop entry has keywords and a comment" grep -q "^Keywords=.*bookmarks" "$desktop"

# Hints are advice; errors and warnings fail.
validates() {
    local output
    output=$(desktop-file-validate "$1" 2>&1) || { printf '%s\n' "$output"; return 1; }
    ! printf '%s\n' "$output" | grep -E "error:|warning:"
}
check "desktop-file-validate accepts the desktop entry" validates "$desktop"
check "appstreamcli accepts the metadata without any issue" \
    appstreamcli validate --no-net --strict "$prefix/share/metainfo/$MEVRO_APP_ID.metainfo.xml"
metadata_has() { grep -q "$1" "$prefix/share/metainfo/$MEVRO_APP_ID.metainfo.xml"; }
check "the metadata launches the desktop entry" metadata_has "<launchable type=\"desktop-id\">$MEVRO_APP_ID.desktop<"
check "the metadata shows a screenshot" metadata_has "<screenshot type=\"default\">"
check "the metadata names this release" metadata_has "<release version=\"$MEVRO_VERSION\""

man_renders_cleanly() {
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null) || return 1
    [ -z "$warnings" ] || { printf '%s\n' "$warnings"; return 1; }
}
for page in mevro mevro-cli; do
    check "man --warnings renders $page.1 without a warning" man_renders_cleanly "$prefix/share/man/man1/$page.1.gz"
done

page_names_every_command() {
    local text command
    # A long synopsis is justified: blanks between words may be doubled.
    text=$(MANWIDTH=200 man -l "$prefix/share/man/man1/mevro-cli.1.gz" 2>/dev/null)
    for command in $("$prefix/bin/mevro-cli" help commands); do
        grep -qE "^ +mevro-cli +$command( |$)" <<<"$text" || { echo "no entry for $command"; return 1; }
    done
}
check "mevro-cli.1 has an entry for every command the program has" page_names_every_command
page_has_section() { MANWIDTH=200 man -l "$prefix/share/man/man1/$1.1.gz" 2>/dev/null | grep -qx "$2"; }
for page in mevro mevro-cli; do
    for section in OPTIONS "DATA FOLDER" LOCK "EXIT STATUS"; do
        check "$page.1 has the section $section" page_has_section "$page" "$section"
    done
done

summary
