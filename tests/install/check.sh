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
