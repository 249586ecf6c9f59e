#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every C++ file of the tree as clang-format (Debian's) writes it with .clang-format.
#   scripts/check-format.sh         names each file that differs and fails if any does
#   scripts/check-format.sh --fix   rewrites those files in place
set -euo pipefail

fix=0
case "${1:-}" in
  "") ;;
  --fix) fix=1 ;;
  *) echo "usage: $0 [--fix]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (scripts/install-deps.sh --tests installs it)" >&2
  exit 1
fi

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'
  else
    find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
      -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\0'
  fi
}

files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")
done < <(sources)
[ "${#files[@]}" -gt 0 ] || { echo "no C++ files found" >&2; exit 1; }

if [ "$fix" -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i --style=file
  exit 0
fi

# One line per file that differs; clang-format's own report (FILE:LINE:COLUMN: error:
# code should be clang-formatted) says where.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 100 clang-format --dry-run --Werror --style=file 2>&1) || true
differ=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ -n "$differ" ]; then
  sed 's/^/not formatted: /' <<<"$differ"
  echo "$(wc -l <<<"$differ") of ${#files[@]} files differ from $(clang-format --version | head -1)" \
    "with .clang-format; scripts/check-format.sh --fix rewrites them" >&2
  exit 1
fi
if grep -q . <<<"$report"; then
  printf '%s\n' "$report" >&2
  exit 1
fi
echo "${#files[@]} files formatted as clang-format writes them"
