#!/bin/bash
# Merges a corpus of real PDFs with the program's merge (bench_merge_pdfs,
# no PDF/A-1b step), pdfunite and qpdf, once as it is (1x) and once as 16
# copies of every file under new names (16x), and prints wall time and peak
# memory of each tool and the program's ratios against pdfunite. The goals:
# at most half of pdfunite's time at 1x and 16x, and at most pdfunite's peak
# memory at 16x.
#
#   bench/merge_benchmark.sh BENCH_MERGE_PDFS [RUNS]
#
# The corpus: the largest manual pages of the machine below 22 KiB (about 25
# pages each) set by groff and Ghostscript into PDF, 20 files and about 500
# pages, one of them copied by
# qpdf into a file with object streams and a cross-reference stream. Each
# tool runs RUNS times (default 5); the fastest run counts, and the largest
# peak memory of all runs.
set -euo pipefail
bench=$(realpath "$1")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus
mkdir -p "$corpus"

files=()
pages=0
while read -r page; do
    name=$(basename "$page" .1.gz)
    out=$corpus/$name.pdf
    if zcat "$page" | groff -man -Tps 2>/dev/null | gs -q -dSAFER -sDEVICE=pdfwrite -o "$out" - 2>/dev/null; then
        count=$(pdfinfo "$out" 2>/dev/null | sed -n 's/^Pages: *//p')
        # Files that would take the corpus past 510 pages are left out.
        if [ -n "$count" ] && [ $((pages + count)) -le 510 ]; then
            files+=("$out")
            pages=$((pages + count))
        else
            rm -f "$out"
        fi
    fi
    [ ${#files[@]} -ge 19 ] && break
done < <(find /usr/share/man/man1 -name '*.1.gz' -size -22k -printf '%s %p\n' | sort -rn | cut -d' ' -f2-)
# One more input with object streams and a cross-reference stream.
qpdf --object-streams=generate "${files[0]}" "$corpus/object-streams.pdf"
files+=("$corpus/object-streams.pdf")
pages=$((pages + $(pdfinfo "$corpus/object-streams.pdf" | sed -n 's/^Pages: *//p')))
bytes=$(cat "${files[@]}" | wc -c)
echo "Korpus: ${#files[@]} Dateien, $pages Seiten, $((bytes / 1024)) KiB"

# measure NAME COMMAND...: best wall time (s) and largest peak memory (KiB).
measure() {
    local name=$1
    shift
    local best="" peak=0 line seconds kib
    for _ in $(seq "$runs"); do
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)
        seconds=${line% *}
        kib=${line#* }
        if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    printf '  %-8s %7.2f s %8.1f MiB\n' "$name" "$best" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    eval "time_$name=$best peak_$name=$peak"
}

# bench_corpus FACTOR FILE...: merges the files with each tool, checks the
# page counts and prints the program's ratios against pdfunite.
status=0
bench_corpus() {
    local factor=$1
    shift
    local inputs=("$@")
    local expected=$((pages * factor))
    echo "${factor}x: ${#inputs[@]} Dateien, $expected Seiten"
    measure kavelo "$bench" "$work/kavelo.pdf" "${inputs[@]}"
    measure pdfunite pdfunite "${inputs[@]}" "$work/pdfunite.pdf"
    measure qpdf qpdf --empty --pages "${inputs[@]}" -- "$work/qpdf.pdf"
    local result
    for result in kavelo pdfunite qpdf; do
        [ "$(pdfinfo "$work/$result.pdf" | sed -n 's/^Pages: *//p')" -eq "$expected" ] ||
            { echo "$result: falsche Seitenzahl" >&2; exit 1; }
    done
    qpdf --check "$work/kavelo.pdf" >/dev/null
    rm -f "$work/kavelo.pdf" "$work/pdfunite.pdf" "$work/qpdf.pdf"
    local time_ratio memory_ratio
    time_ratio=$(awk -v t="$time_kavelo" -v tu="$time_pdfunite" 'BEGIN { printf "%.2f", (tu > 0 ? t / tu : 0) }')
    memory_ratio=$(awk -v m="$peak_kavelo" -v mu="$peak_pdfunite" 'BEGIN { printf "%.2f", m / mu }')
    echo "  Zeit     kavelo/pdfunite: $time_ratio (Ziel <= 0.5)"
    if [ "$factor" -eq 1 ]; then
        echo "  Speicher kavelo/pdfunite: $memory_ratio"
    else
        echo "  Speicher kavelo/pdfunite: $memory_ratio (Ziel <= 1)"
        awk -v r="$memory_ratio" 'BEGIN { exit !(r > 1) }' && status=1
    fi
    awk -v r="$time_ratio" 'BEGIN { exit !(r > 0.5) }' && status=1
    return 0
}

bench_corpus 1 "${files[@]}"

# 16 copies of every file under new names.
copies=()
mkdir -p "$work/copies"
for copy in $(seq 1 16); do
    for file in "${files[@]}"; do
        name=$work/copies/$copy-$(basename "$file")
        cp "$file" "$name"
        copies+=("$name")
    done
done
bench_corpus 16 "${copies[@]}"

[ "$status" -eq 0 ] || echo "Ziel verfehlt" >&2
exit "$status"
