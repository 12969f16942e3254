#!/bin/bash
# Merge and PDF/A-1b conversion of a corpus of real PDFs (at least 400
# pages): one Ghostscript run over the whole file against the conversion in
# page ranges on every usable core, side by side in one run, on all cores and
# on two (taskset -c 0,1). Prints the load, the best wall time, peak memory
# and size of the result of each, and the ratios; goals: a time ratio of at
# most 0.25 on 8 cores and at most 0.6 on 2, and a result of the ranges at
# most 1.2 times as large as the one run's. Exits 1 when a goal is missed.
#
#   [TWO_CORES=0,1] bench/pdfa_parallel_benchmark.sh BENCH_PDFA_PARALLEL [RUNS]
#
# The corpus is made from Debian packages (bench/pdfa_corpus.sh). Each variant
# runs RUNS times (default 3), alternating; the fastest run counts. Peak
# memory is /usr/bin/time's largest resident set of one process: the program
# or one of its Ghostscript processes, whichever is larger (the processes of
# the parallel conversion run side by side, so together they hold up to
# their number times that).
set -euo pipefail
bench=$(realpath "$1")
runs=${2:-3}
here=$(dirname "$(realpath "$0")")
fixtures=$here/../tests/tools/pdfa-fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus
mkdir -p "$corpus"
export TZ=Europe/Vienna

source "$here/pdfa_corpus.sh"
echo "Korpus: ${#files[@]} Dateien, $pages Seiten, $(($(cat "${files[@]}" | wc -c) / 1024)) KiB"
[ "$pages" -ge 400 ] || { echo "Korpus zu klein" >&2; exit 1; }
echo "Last: $(uptime | sed 's/.*load average: /Last (1, 5, 15 min): /')"

# run_variant CORES PROCESSES: wall time (s), peak memory (KiB) and the size
# of the result (bytes).
run_variant() {
    local cores=$1 processes=$2 line size
    line=$(taskset -c "$cores" /usr/bin/time -f '%e %M' "$bench" "$processes" "$work/out.pdf" "${files[@]}" 2>&1 >/dev/null |
        tail -n 1)
    [ "$(pdfinfo "$work/out.pdf" | sed -n 's/^Pages: *//p')" -eq "$pages" ] || { echo "falsche Seitenzahl" >&2; exit 1; }
    size=$(stat -c %s "$work/out.pdf")
    rm -f "$work/out.pdf"
    echo "$line $size"
}

# The cores of a virtual machine need not be equally fast (the host may give
# some of them less time), and one slow core holds up the range it converts:
# the seconds of one shell loop on each core.
core_speeds() {
    local core line=""
    for core in $(seq 0 $(($(nproc) - 1))); do
        line+=" $core:$( { /usr/bin/time -f %e taskset -c "$core" bash -c 'i=0; while [ $i -lt 200000 ]; do i=$((i + 1)); done'; } 2>&1)"
    done
    echo "Kerne (s je Schleife):$line"
}

status=0
# compare LABEL CORES GOAL
compare() {
    local label=$1 cores=$2 goal=$3
    local best_one="" best_many="" peak_one=0 peak_many=0 size_one=0 size_many=0 line seconds kib size
    for _ in $(seq "$runs"); do
        read -r seconds kib size <<<"$(run_variant "$cores" 1)"
        if [ -z "$best_one" ] || awk -v a="$seconds" -v b="$best_one" 'BEGIN { exit !(a < b) }'; then best_one=$seconds; fi
        [ "$kib" -gt "$peak_one" ] && peak_one=$kib
        [ "$size" -gt "$size_one" ] && size_one=$size
        read -r seconds kib size <<<"$(run_variant "$cores" 0)"
        if [ -z "$best_many" ] || awk -v a="$seconds" -v b="$best_many" 'BEGIN { exit !(a < b) }'; then best_many=$seconds; fi
        [ "$kib" -gt "$peak_many" ] && peak_many=$kib
        [ "$size" -gt "$size_many" ] && size_many=$size
    done
    local ratio size_ratio
    ratio=$(awk -v m="$best_many" -v o="$best_one" 'BEGIN { printf "%.2f", m / o }')
    size_ratio=$(awk -v m="$size_many" -v o="$size_one" 'BEGIN { printf "%.2f", m / o }')
    echo "$label (taskset -c $cores):"
    printf '  ein Lauf       %7.2f s %8.1f MiB %9.1f KiB\n' "$best_one" "$(awk -v k="$peak_one" 'BEGIN { print k / 1024 }')" \
        "$(awk -v b="$size_one" 'BEGIN { print b / 1024 }')"
    printf '  Seitenbereiche %7.2f s %8.1f MiB %9.1f KiB\n' "$best_many" "$(awk -v k="$peak_many" 'BEGIN { print k / 1024 }')" \
        "$(awk -v b="$size_many" 'BEGIN { print b / 1024 }')"
    echo "  Verhältnis Zeit: $ratio (Ziel <= $goal), Größe: $size_ratio (Ziel <= 1.2)"
    awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r > g) }' && status=1
    awk -v r="$size_ratio" 'BEGIN { exit !(r > 1.2) }' && status=1
    return 0
}

core_speeds
all_cores=$(taskset -pc $$ | sed 's/.*: //')
compare "alle Kerne ($(nproc))" "$all_cores" 0.25
# TWO_CORES chooses the two cores (default 0,1): on a shared machine where
# heavy jobs are pinned to the other cores, 0 and 1 carry everything else.
compare "2 Kerne" "${TWO_CORES:-0,1}" 0.6
echo "Last danach: $(uptime | sed 's/.*load average: //')"
core_speeds
[ "$status" -eq 0 ] || echo "Ziel verfehlt" >&2
exit "$status"
