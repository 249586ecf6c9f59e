#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed program under a real X server: its window carries the class that its
# desktop entry names as StartupWMClass, so the desktop shows it under the right icon;
# and a copy installed elsewhere (the build's) still finds the running one, because the
# single-instance socket depends on the user and the data folder only.
source "$(dirname "$0")/check.sh"
need Xvfb xdotool xprop

prefix=$work/prefix
cmake --install "$MEVRO_BUILD_DIR" --prefix "$prefix" >/dev/null

# Xvfb writes its display number to the pipe once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
started_pids+=($!)
read -rt 30 display_number <"$work/display"
export DISPLAY=:$display_number
check "Xvfb starts" test -n "$display_number"

mkdir "$work/runtime" && chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_DIRS=$prefix/share:/usr/share
"$prefix/bin/mevro" --data-dir "$work/data" >"$work/mevro.log" 2>&1 &
mevro_pid=$!
started_pids+=("$mevro_pid")

windows() { timeout "$1" xdotool search --sync --onlyvisible --classname '^mevro$' 2>/dev/null; }
window=$(windows 60 | head -1)
check "the installed mevro shows its window" test -n "$window"

class=$(xprop -id "$window" WM_CLASS 2>&1 | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\2/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/$MEVRO_APP_ID.desktop")
check "the window's class is the desktop entry's StartupWMClass" test -n "$class" -a "$class" = "$entry_class"

second_copy_hands_over() {
    timeout 30 "$MEVRO_BUILD_DIR/src/app/mevro" --data-dir "$work/data" || return 1
    [ "$(windows 5 | wc -l)" -eq 1 ] || { echo "more than one window"; return 1; }
}
check "a copy installed elsewhere hands over to the running one and exits" second_copy_hands_over

kill -TERM "$mevro_pid"
wait "$mevro_pid"
check "the installed mevro ends cleanly on SIGTERM" test $? -eq 0

summary
