#!/bin/bash
# run_fuzzers.sh FUZZ_BUILD_DIR SECONDS [TARGET...]: runs each fuzz target
# (all three by default) for the given time on one core, one after the
# other, starting from the seed corpus and keeping what it learns in
# build/fuzz-corpus/<target>. libFuzzer runs in fork mode with one job, so a
# finding does not end the run: every crash, time-out and memory overrun
# lands in build/fuzz-findings/<target>, the log of each run in
# build/fuzz-findings/<target>.log. Prints executions and findings per
# target; the exit code is 1 when any target found something.
set -uo pipefail
build=$(realpath "$1")
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_merge_input fuzz_bank_source fuzz_settings_file)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seeds=$build/fuzz-seeds
[ -d "$seeds" ] || "$here/make_seeds.sh" "$seeds" >/dev/null

status=0
for target in "${targets[@]}"; do
    case $target in
        fuzz_settings_file) seed=$seeds/settings ;;
        *) seed=$seeds/pdf ;;
    esac
    corpus=$root/build/fuzz-corpus/$target
    findings=$root/build/fuzz-findings/$target
    mkdir -p "$corpus" "$findings"
    echo "$target: $seconds s"
    before=$(find "$findings" -type f | wc -l)
    "$build/tests/fuzz/$target" "$corpus" "$seed" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" >"$findings.log" 2>&1
    executions=$(grep -oE '^#[0-9]+' "$findings.log" | tail -n 1 | tr -d '#')
    found=$(( $(find "$findings" -type f | wc -l) - before ))
    echo "$target: ${executions:-0} Ausführungen, $found Funde"
    [ "$found" -eq 0 ] || status=1
done
exit $status
