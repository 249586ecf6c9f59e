#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the top of every source file of the tree that takes comments,
# in that file's own comment syntax: first line, or second after a "#!" line, an XML
# declaration or a document type. A file that has the line already is left as it is, so
# the script can run any number of times.
#   scripts/add-spdx.sh           adds the missing lines
#   scripts/add-spdx.sh --check   names every file without one and fails if there is any
# A file of a kind the script does not know fails both, so that a new kind of source file
# is given its comment syntax here (or listed as taking none).
set -euo pipefail

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

program_licence=GPL-3.0-or-later
# The AppStream metadata is under the licence its <metadata_license> names.
metadata_licence=CC0-1.0

# The files of the tree: those git knows and new ones it does not ignore; without git,
# everything but the build folders.
tree_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -type f -not -path './.git/*' -not -path './build/*' -not -path './build-*' -printf '%P\0'
  fi
}

# The comment syntax of a file: cpp, hash, roff, xml, md; none for files that take no
# comment (data read byte for byte, licence texts, Debian's own formats); unknown.
comment_style() {
  case "$1" in
    tests/fuzz/corpus/*) echo none ;;  # seed inputs of the fuzzers, kept byte for byte
    src/platform/wayland/protocols/*) echo none ;;  # protocol definitions as their authors wrote them (debian/copyright)
    LICENSE | */COPYING | data/copyright | debian/copyright) echo none ;;
    debian/changelog | data/changelog.in | debian/source/format) echo none ;;
    *.json | *.png | *.jpg | *.bmp | *.ico) echo none ;;
    *.cpp | *.h) echo cpp ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake) echo hash ;;
    *.sh | *.bash | *.py | *.awk | .ci/run | debian/rules) echo hash ;;
    .clang-format | .gitignore | *.desktop | *.theme) echo hash ;;
    debian/control | debian/watch | debian/*lintian-overrides) echo hash ;;
    *.1 | *.1.in) echo roff ;;
    *.xml | *.xml.in | *.qrc | *.svg | *.html) echo xml ;;
    *.md) echo md ;;
    *) echo unknown ;;
  esac
}

licence_of() {
  case "$1" in
    *.metainfo.xml | *.metainfo.xml.in) echo "$metadata_licence" ;;
    *) echo "$program_licence" ;;
  esac
}

has_line() { head -n 3 -- "$1" | grep -q 'SPDX-License-Identifier:'; }

add_line() {
  local file=$1 style=$2 tag line first after=0
  tag="SPDX-License-Identifier: $(licence_of "$file")"
  case "$style" in
    cpp) line="// $tag" ;;
    hash) line="# $tag" ;;
    roff) line=".\\\" $tag" ;;
    xml | md) line="<!-- $tag -->" ;;
  esac
  IFS= read -r first <"$file" || true
  case "$style:$first" in
    hash:'#!'* | xml:'<?xml'* | xml:'<!DOCTYPE'* | roff:"'\\\""*) after=1 ;;
  esac
  local text
  # The line goes in through the environment: awk -v would read its backslashes.
  text=$(SPDX_LINE=$line awk -v after="$after" '
    BEGIN { line = ENVIRON["SPDX_LINE"] }
    NR == 1 && after == 0 { print line }
    { print }
    NR == 1 && after == 1 { print line }
    END { if (NR == 0) print line }' "$file"; printf x)
  # Written over the file itself, so that its mode (the executable bit) stays.
  printf '%s' "${text%x}" >"$file"
}

missing=0
unknown=0
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  style=$(comment_style "$file")
  case "$style" in
    none) continue ;;
    unknown)
      echo "no comment syntax known for $file: give it one in $0" >&2
      unknown=$((unknown + 1))
      continue ;;
  esac
  has_line "$file" && continue
  if [ "$check" -eq 1 ]; then
    echo "no licence line: $file"
    missing=$((missing + 1))
  else
    add_line "$file" "$style"
    echo "added: $file"
  fi
done < <(tree_files)

if [ "$check" -eq 1 ] && [ "$missing" -gt 0 ]; then
  echo "$missing files without a licence line; scripts/add-spdx.sh adds them" >&2
fi
[ "$missing" -eq 0 ] && [ "$unknown" -eq 0 ]
