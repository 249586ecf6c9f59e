# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the help of one mevro-cli command (mevro-cli help COMMAND) into a .TP entry of
# the manual page. The help's first line is "Usage: mevro-cli COMMAND ARGUMENTS..." and
# may go on in lines that start with blanks; the lines after it describe the command.
# The closing line about the global options is left out: the page has its own OPTIONS.

function esc(s) {
  gsub(/\\/, "\\e", s)
  gsub(/-/, "\\-", s)
  return s
}

function line(s) {
  s = esc(s)
  if (s ~ /^[.']/) s = "\\&" s
  return s
}

# One word of the usage: options bold, placeholders (capitals) italic, brackets plain.
function word(w,    opening, closing, core) {
  opening = w; sub(/[^[].*$/, "", opening)
  closing = w; sub(/^.*[^]]/, "", closing)
  core = substr(w, length(opening) + 1, length(w) - length(opening) - length(closing))
  if (core ~ /^-/) core = "\\fB" esc(core) "\\fR"
  else if (core ~ /^[A-Z][A-Z0-9_]*$/) core = "\\fI" core "\\fR"
  else core = esc(core)
  return opening core closing
}

function synopsis(u,    n, w, i, out) {
  n = split(u, w, /[ \t]+/)
  out = "\\fBmevro\\-cli " esc(w[2]) "\\fR"
  for (i = 3; i <= n; i++) if (w[i] != "") out = out " " word(w[i])
  return out
}

NR == 1 {
  if ($0 !~ /^Usage: mevro-cli /) {
    print "help of " cmd " does not start with \"Usage: mevro-cli\"" > "/dev/stderr"
    exit 1
  }
  usage = substr($0, 8)
  inUsage = 1
  next
}
inUsage && /^[ \t]/ { usage = usage " " $0; next }
inUsage { print ".TP"; print synopsis(usage); inUsage = 0 }
/^Options: --data-dir/ { next }
/^[ \t]*$/ { print ".IP"; next }
{ print line($0) }
END { if (inUsage) { print ".TP"; print synopsis(usage) } }
