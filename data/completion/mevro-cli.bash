# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for mevro-cli                                     -*- shell-script -*-
#
# Commands, their options and the kind of each argument come from mevro-cli itself:
# "mevro-cli help commands" names the commands and the first line of "mevro-cli help
# COMMAND" is its usage (for example "Usage: mevro-cli list SECTION [SUBSECTION]"). A new
# command therefore completes without any change here. Argument kinds: SECTION completes
# to the Section captions of the data folder named on the line (else the default one),
# SUBSECTION to the Subsection names of the Section given on the line, FILE and DIR to
# paths, "a|b" and "a,b,c" to their words.

# mevro-cli as typed at the start of the line, else the one on the PATH.
_mevro_cli_program() {
    local program=${COMP_WORDS[0]/#\~/$HOME}
    if [[ $program == */* && -x $program ]] || command -v -- "$program" >/dev/null 2>&1; then
        printf '%s\n' "$program"
    else
        printf '%s\n' mevro-cli
    fi
}

# The words of a usage after "Usage: mevro-cli COMMAND", one a line.
_mevro_cli_usage() {
    local line usage= first=1
    while IFS= read -r line; do
        if ((first)); then
            [[ $line == "Usage: mevro-cli "* ]] || return
            usage=${line#Usage: mevro-cli }
            usage=${usage#* }
            [[ $usage == "${line#Usage: mevro-cli }" ]] && usage=
            first=0
        elif [[ $line == [[:blank:]]* ]]; then
            usage+=" $line"
        else
            break
        fi
    done < <("$1" help "$2" 2>/dev/null </dev/null)
    local word
    for word in $usage; do printf '%s\n' "$word"; done
}

# A word of the line as the program will get it: quotes around it or backslashes removed.
_mevro_cli_dequote() {
    local word=$1
    if [[ $word == \"*\" || $word == \'*\' ]]; then
        word=${word:1:${#word}-2}
    elif [[ $word == [\"\']* ]]; then
        word=${word:1}
    else
        word=${word//\\/}
    fi
    printf '%s\n' "${word/#\~/$HOME}"
}

# Adds to COMPREPLY every line of standard input that starts with $1, quoted for the shell.
# (Fed by redirection, never by a pipe, so that it runs in this shell and COMPREPLY stays.)
_mevro_cli_offer() {
    local prefix=$1 item
    while IFS= read -r item; do
        [[ -n $item && $item == "$prefix"* ]] || continue
        if [[ $_mevro_cli_quoted == 1 || $item =~ ^[[:alnum:]._,:/=+@%-]+$ ]]; then
            COMPREPLY+=("$item")
        else
            COMPREPLY+=("$(printf '%q' "$item")")
        fi
    done
}

_mevro_cli() {
    local cli cur prev i word
    cli=$(_mevro_cli_program)
    cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()

    # "--name=value" reaches us as three words: the name, "=" and the value.
    local after_equals=
    if [[ $cur == = ]]; then
        after_equals=${COMP_WORDS[COMP_CWORD - 1]}
        cur=
    elif ((COMP_CWORD >= 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
        after_equals=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    # The word as text: an opening quote or backslashes removed.
    _mevro_cli_quoted=0
    local text=$cur
    if [[ $text == [\"\']* ]]; then
        text=${text:1}
        _mevro_cli_quoted=1
    else
        text=${text//\\/}
    fi

    local -a global_value_options=(--data-dir --password-file --wait)

    # First pass: the command is the first word that is neither an option nor its value.
    local command= ended=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((!ended)) && [[ $word == -- ]]; then ended=1; continue; fi
        if ((!ended)) && [[ $word == -* ]]; then
            [[ " ${global_value_options[*]} " == *" $word "* && ${COMP_WORDS[i + 1]} != = ]] && ((i++))
            continue
        fi
        [[ $word == = ]] && { ((i++)); continue; }
        command=$word
        break
    done

    # What the command takes: its positional argument kinds, and its options with the
    # kind of their value ("" for an option without one).
    local -a kinds=() options=(--help --data-dir --password-file --wait)
    local -A option_kind=([--data-dir]=DIR [--password-file]=FILE [--wait]=SECONDS [--help]=)
    if [[ -z $command ]]; then
        options+=(--version)
        option_kind[--version]=
    fi
    if [[ -n $command && $command != help ]]; then
        local -a usage=()
        mapfile -t usage < <(_mevro_cli_usage "$cli" "$command")
        for ((i = 0; i < ${#usage[@]}; i++)); do
            word=${usage[i]//[\[\]]/}
            if [[ $word == --* ]]; then
                options+=("$word")
                # An option whose bracket closes on it takes no value: "[--only-bad]".
                if [[ ${usage[i]} == *\] || $((i + 1)) -ge ${#usage[@]} || ${usage[i + 1]} == *--* ]]; then
                    option_kind[$word]=
                else
                    option_kind[$word]=${usage[i + 1]//[\[\]]/}
                    ((i++))
                fi
            elif [[ -n $word ]]; then
                kinds+=("$word")
            fi
        done
    fi

    # Second pass: the data folder, the password file, --section and the positional words.
    local -a folder=() positional=()
    local section_option=
    ended=0
    local seen_command=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((!ended)) && [[ $word == -- ]]; then ended=1; continue; fi
        if ((!ended)) && [[ $word == --* ]]; then
            local value= has_value=0
            if [[ ${COMP_WORDS[i + 1]} == = ]]; then
                value=${COMP_WORDS[i + 2]}; has_value=1; ((i += 2))
            elif [[ -n ${option_kind[$word]+set} && -n ${option_kind[$word]} ]]; then
                value=${COMP_WORDS[i + 1]}; has_value=1; ((i++))
            fi
            ((i >= COMP_CWORD)) && break
            if ((has_value)); then
                value=$(_mevro_cli_dequote "$value")
                case $word in
                    --data-dir | --password-file) folder+=("$word" "$value") ;;
                    --section) section_option=$value ;;
                esac
            fi
            continue
        fi
        if ((!seen_command)); then seen_command=1; continue; fi
        positional+=("$(_mevro_cli_dequote "$word")")
    done

    # The Section named on the line, for Subsection names.
    local section=$section_option
    for ((i = 0; i < ${#positional[@]} && i < ${#kinds[@]}; i++)); do
        [[ ${kinds[i]} == SECTION ]] && section=${positional[i]}
    done

    # What the word under the cursor is.
    local kind
    if [[ -n $after_equals ]]; then
        kind=${option_kind[$after_equals]-}
    elif ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == --* && -n ${option_kind[${COMP_WORDS[COMP_CWORD - 1]}]-} ]] && ((!ended)); then
        kind=${option_kind[${COMP_WORDS[COMP_CWORD - 1]}]}
        [[ ${COMP_WORDS[COMP_CWORD - 1]} == --subsection ]] && kind=SUBSECTION
    elif ((!ended)) && [[ $cur == -* ]]; then
        _mevro_cli_offer "$cur" < <(printf '%s\n' "${options[@]}")
        return
    elif [[ -z $command ]]; then
        _mevro_cli_offer "$text" < <("$cli" help commands 2>/dev/null </dev/null; printf '%s\n' help)
        return
    elif [[ $command == help ]]; then
        ((${#positional[@]} == 0)) && _mevro_cli_offer "$text" < <("$cli" help commands 2>/dev/null </dev/null)
        return
    else
        kind=${kinds[${#positional[@]}]-}
    fi

    case $kind in
        SECTION)
            _mevro_cli_offer "$text" < <("$cli" "${folder[@]}" sections 2>/dev/null </dev/null | cut -f2)
            ;;
        SUBSECTION)
            [[ -n $section ]] &&
                _mevro_cli_offer "$text" < <("$cli" "${folder[@]}" subsections -- "$section" 2>/dev/null </dev/null)
            ;;
        FILE | *FILE) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        DIR | *DIR) mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
        *\|* | *,*)
            # "url,date": the words after the last comma of what is typed so far.
            local done_part= choice
            local -a choices=()
            [[ $kind == *,* && $text == *,* ]] && done_part=${text%,*},
            IFS='|,' read -ra choices <<<"$kind"
            _mevro_cli_offer "$text" < <(for choice in "${choices[@]}"; do printf '%s\n' "$done_part$choice"; done)
            ;;
    esac
}

complete -F _mevro_cli mevro-cli
