#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The debian/ folder agrees with the tree it packages: its version is the project's with
# a Debian revision, it builds from the packages scripts/install-deps.sh installs, and
# its copyright is the one the installation puts beside the programs. Quick: nothing is
# built here (debian_package_test.sh builds the package).
source "$(dirname "$0")/check.sh"
need dpkg-parsechangelog
cd "$MEVRO_SOURCE_DIR" || exit 1

check "debian/changelog's version is the project's with a Debian revision" \
    bash -c 'v=$(dpkg-parsechangelog -S Version) && [ "$v" = "$1-1" ] || { echo "debian/changelog: $v, CMakeLists.txt: $1"; false; }' \
    _ "$MEVRO_VERSION"

# control_field FIELD: the field's value with its continuation lines, one item a line,
# version and architecture restrictions dropped.
control_field() {
    awk -v field="$1" '
        tolower($0) ~ "^" tolower(field) ":" { on = 1; sub(/^[^:]*:/, ""); print; next }
        on && /^[ \t]/ { print; next }
        { on = 0 }' debian/control |
        tr ',' '\n' | sed 's/[[(<].*//; s/^[ \t]*//; s/[ \t]*$//' | grep -v '^$'
}

build_depends_match() {
    local declared listed
    declared=$(control_field Build-Depends | grep -vx 'debhelper-compat' | sort)
    listed=$(bash scripts/install-deps.sh --list-build | sort)
    [ "$declared" = "$listed" ] && return 0
    echo "only in debian/control: $(comm -23 <(echo "$declared") <(echo "$listed") | tr '\n' ' ')"
    echo "only in scripts/install-deps.sh: $(comm -13 <(echo "$declared") <(echo "$listed") | tr '\n' ' ')"
    return 1
}
check "Build-Depends names what scripts/install-deps.sh builds from" build_depends_match
check "Build-Depends takes debhelper 13" grep -qE '^ *debhelper-compat \(= 13\),' debian/control
check "the maintainer is a real address" \
    bash -c 'control=$(grep "^Maintainer:" debian/control) && ! grep -qiE "example\.(com|org)|@localhost|TODO" <<<"$control"'
check "Standards-Version is Debian 12's" grep -qx 'Standards-Version: 4.6.2' debian/control
check "debian/rules asks for all of dpkg's hardening" grep -qx 'export DEB_BUILD_MAINT_OPTIONS = hardening=+all' debian/rules

check "debian/copyright is the copyright the installation puts beside the programs" \
    cmp debian/copyright data/copyright
check "the whole program is under the GPL, version 3 or later" \
    bash -c 'awk "/^Files: \\*$/ { f = 1; next } f && /^License:/ { print; exit }" debian/copyright | grep -qx "License: GPL-3.0-or-later"'

# Every license a Files paragraph names has a paragraph of its own with its text.
licenses_have_text() {
    local name expression status=0
    while IFS= read -r expression; do
        for name in $(sed 's/ or / /g; s/ and / /g; s/,//g' <<<"$expression"); do
            grep -qx "License: $name" debian/copyright || { echo "no text for $name"; status=1; }
        done
    done < <(awk '/^Files:/ { f = 1 } /^$/ { f = 0 } f && /^License:/ { sub(/^License: */, ""); print }' debian/copyright)
    return $status
}
check "every licence named in debian/copyright has its text" licenses_have_text
check "the Adwaita icons are named with their own licences" \
    grep -qx 'License: LGPL-3.0-or-later or CC-BY-SA-3.0' debian/copyright
check "LICENSE is the full text of the GPL, version 3" \
    bash -c 'head -2 LICENSE | grep -q "GNU GENERAL PUBLIC LICENSE" && grep -q "Version 3, 29 June 2007" LICENSE && [ "$(wc -l <LICENSE)" -gt 600 ]'

# A bundled file that is not ours is named in debian/copyright: a licence notice in the
# tree (COPYING, LICENSE) anywhere but at the top means a third-party piece.
third_party_named() {
    local notice dir status=0
    while IFS= read -r notice; do
        dir=$(dirname "${notice#./}")
        [ "$dir" = . ] && continue
        grep -q "^Files:.*$dir/\|^ *$dir/" debian/copyright || { echo "$dir is not in debian/copyright"; status=1; }
    done < <(find . \( -path ./build -o -path './build-*' -o -path ./.git -o -path ./debian \) -prune -o \
        -type f \( -iname 'COPYING*' -o -iname 'LICEN[CS]E*' \) -print)
    return $status
}
check "every bundled third-party folder is named in debian/copyright" third_party_named

summary
