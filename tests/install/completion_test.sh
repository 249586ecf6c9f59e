#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of mevro-cli, called as bash calls it (COMP_WORDS, COMP_CWORD) in a
# shell that is not interactive: commands, options, Section captions and Subsection
# names read from the data folder, and the words an argument allows.
source "$(dirname "$0")/check.sh"
export LC_ALL=C.UTF-8
completion=$MEVRO_SOURCE_DIR/data/completion/mevro-cli.bash

data=$work/My\ data
mkdir -p "$data"
printf ' 2\r\nMy Links\r\n%s\r\n' "$(printf 'Работа' | iconv -f UTF-8 -t CP1251)" > "$data/Label.son"
printf '#Reading list\r\n#Tools\r\n' > "$data/Vkl1.raz"
printf '#Temp\r\n' > "$data/Vkl2.raz"
# As typed on the line: the folder's name with its blank escaped.
typed_data=${data// /\\ }

# complete WORD...: the completions of the last word, one a line, sorted.
complete_line() {
    bash --norc --noprofile -c '
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMPREPLY=()
        _mevro_cli
        ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}" | sort
        complete -p mevro-cli >/dev/null' _ "$completion" "$MEVRO_CLI" "$@"
}

# split TEXT ARRAY: TEXT cut at every "|" into ARRAY, empty pieces kept.
split() {
    local text=$1
    local -n pieces=$2
    pieces=()
    while [[ $text == *"|"* ]]; do
        pieces+=("${text%%|*}")
        text=${text#*|}
    done
    pieces+=("$text")
}

# expect "WORD|..." "COMPLETION|...": the completions of the last word are exactly these.
expect() {
    local -a words wanted
    split "$1" words
    split "$2" wanted
    local got want
    got=$(complete_line "${words[@]}")
    want=$(printf '%s\n' "${wanted[@]}" | sort)
    [ "$got" = "$want" ] || { printf 'for mevro-cli %s\n  got:  %s\n  want: %s\n' "$1" "${got//$'\n'/ }" "${want//$'\n'/ }"; return 1; }
}

all_commands=$("$MEVRO_CLI" help commands | tr '\n' '|')help
check "an empty word offers every command and help" expect "|" "$all_commands"
check "a started command completes" expect "lis" "list"
check "options complete before the command" expect "--data" "--data-dir"
check "--version completes before the command" expect "--vers" "--version"
check "help completes command names" expect "help|ad" "add"
check "a command's options come from its help" expect "find|x|--" \
    "--any|--data-dir|--date|--description|--exclude|--fields|--help|--json|--password-file|--regex|--section|--subsection|--url|--wait"
check "a SECTION offers the captions of the data folder on the line" \
    expect "--data-dir|$typed_data|list|" 'My\ Links|Работа'
check "a caption completes from its start, quoted for the shell" \
    expect "--data-dir|$typed_data|subsections|My\\ L" 'My\ Links'
check "--data-dir=DIR is read as well" expect "--data-dir|=|$typed_data|list|Раб" "Работа"
check "a SUBSECTION offers the names in the Section given before it" \
    expect "--data-dir|$typed_data|list|My\\ Links|" 'Reading\ list|Tools'
check "a Section given by number names its Subsections too" expect "--data-dir|$typed_data|list|2|" "Temp"
check "--subsection offers the names in the --section given" \
    expect "--data-dir|$typed_data|find|x|--section|1|--subsection|T" "Tools"
check "a value listed with commas completes each word after the last comma" \
    expect "find|x|--fields|url,d" "url,date|url,descr"
check "an argument of alternatives offers them" expect "move-section|1|" "left|right"
check "--data-dir completes folders" expect "--data-dir|${work}/My" "$data"
check "a folder without a catalogue offers nothing and says nothing" \
    expect "--data-dir|$work/none|list|" ""
check "a flag takes no value: a SECTION follows it" \
    expect "--data-dir|$typed_data|check-links|--only-bad|" 'My\ Links|Работа'
check "a number option's value is not completed" expect "--data-dir|$typed_data|check-links|--jobs|" ""
check "nothing is offered past the last argument" expect "--data-dir|$typed_data|sections|" ""

summary
