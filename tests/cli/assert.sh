# Small assertion helpers for the command-line tests.
# Usage: source assert.sh; then call the functions; finish with `finish`.

failures=0
checks=0

# invoke NAME [ARGS_JSON]: runs kavelo-invoke, sets $out, $err and $code.
invoke() {
    local err_file
    err_file=$(mktemp)
    set +e
    out=$("$KAVELO_INVOKE" "$@" 2>"$err_file")
    code=$?
    set -e
    err=$(cat "$err_file")
    rm -f "$err_file"
}

expect_eq() {  # expect_eq WHAT EXPECTED ACTUAL
    checks=$((checks + 1))
    if [ "$2" != "$3" ]; then
        failures=$((failures + 1))
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
    fi
}

expect_contains() {  # expect_contains WHAT NEEDLE HAYSTACK
    checks=$((checks + 1))
    case "$3" in
        *"$2"*) ;;
        *) failures=$((failures + 1)); printf 'FAIL %s\n  missing: %s\n  in:      %s\n' "$1" "$2" "$3" >&2 ;;
    esac
}

finish() {
    echo "$checks checks, $failures failed"
    [ "$failures" -eq 0 ]
}
