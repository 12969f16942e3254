#!/bin/bash
# replay_seeds.sh FUZZ_BUILD_DIR: makes the seed corpora and runs every fuzz
# target once on each of its seeds and on the inputs of earlier findings
# (regressions/), without fuzzing. Fails when a target finds anything.
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
"$here/make_seeds.sh" "$seeds" >/dev/null
status=0
for target in fuzz_merge_input fuzz_bank_source fuzz_settings_file; do
    case $target in
        fuzz_settings_file) corpus=$seeds/settings ;;
        *) corpus=$seeds/pdf; cp "$here"/regressions/pdf/* "$corpus"/ ;;
    esac
    if "$build/tests/fuzz/$target" -runs=1 "$corpus"/* >"$seeds/$target.log" 2>&1; then
        echo "$target: $(ls "$corpus" | wc -l) Startdateien ohne Befund"
    else
        echo "$target: Befund" >&2
        tail -n 30 "$seeds/$target.log" >&2
        status=1
    fi
done
exit $status
