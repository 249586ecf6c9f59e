#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the manual page of mevro-cli: TEMPLATE with its marker line (the comment
# "COMMANDS FROM THE HELP GO HERE") replaced by one entry per command, made from the
# program's own help (see help_to_roff.awk). A command added to mevro-cli, with its help
# text, is in the page without any change here.
# Usage: man_from_help.sh MEVRO_CLI TEMPLATE OUTPUT
set -euo pipefail
cli=$1
template=$2
output=$3
here=$(dirname "$0")

entries="$output.commands"
: > "$entries"
for command in $("$cli" help commands); do
  "$cli" help "$command" | awk -v cmd="$command" -f "$here/help_to_roff.awk" >> "$entries"
done
awk -v entries="$entries" '
  index($0, "COMMANDS FROM THE HELP GO HERE") { while ((getline l < entries) > 0) print l; found = 1; next }
  { print }
  END { if (!found) { print "no marker line in the template" > "/dev/stderr"; exit 1 } }
' "$template" > "$output.tmp"
rm -f "$entries"
mv "$output.tmp" "$output"
