# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the installation tests: a temporary folder removed at the end, checks that
# count, and the closing "N passed, N failed" line. Sourced, not run.
# The build passes MEVRO_BUILD_DIR, MEVRO_SOURCE_DIR, MEVRO_CLI and MEVRO_VERSION in the
# environment.
set -uo pipefail

: "${MEVRO_BUILD_DIR:?}" "${MEVRO_SOURCE_DIR:?}" "${MEVRO_CLI:?}" "${MEVRO_VERSION:?}"
MEVRO_APP_ID=io.github.mevro.Mevro
passed=0
failed=0
work=$(mktemp -d "${TMPDIR:-/tmp}/mevro-install-test-XXXXXX")
started_pids=()

finish() {
    local pid
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap finish EXIT

# check NAME COMMAND...: runs the command; it passes when it exits 0.
check() {
    local name=$1
    shift
    local output
    if output=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
        [ -n "$output" ] && printf '%s\n' "$output" | sed 's/^/    /'
    fi
}

# A tool the test needs; missing, it is a failure, never a skip.
need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "FAILED: $tool is not installed (scripts/install-deps.sh --tests installs it)"
            failed=$((failed + 1))
        fi
    done
}

# quiet COMMAND...: passes when the command exits 0 and prints nothing at all.
quiet() {
    local output
    output=$("$@" 2>&1) || { printf '%s\n' "$output"; return 1; }
    [ -z "$output" ] || { printf '%s\n' "$output"; return 1; }
}

summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# hardened PROGRAM: hardening-check passes on it, and its code is built for control-flow
# protection (endbr64 at the targets of indirect branches). hardening-check's own
# control-flow test looks for the IBT property of the whole program, which Debian 12 can
# never give: its C start files (glibc's Scrt1.o, crti.o, crtn.o) do not carry it, so
# the linker drops it from every program.
hardened() {
    hardening-check --nocfprotection "$1" || return 1
    # The start files bring a few endbr64 of their own; a program compiled with
    # -fcf-protection has one at every function that may be called indirectly.
    local marks
    marks=$(objdump -d --no-show-raw-insn "$1" | grep -c endbr64)
    [ "$marks" -gt 100 ] || { echo "$1: $marks endbr64, not built with -fcf-protection"; return 1; }
}
