#!/bin/bash
# What the PDF/A-1b conversion keeps of pages with transparency: the files
# with logos, icons and half-transparent boxes of tests/tools/pdfa-fixtures
# (LibreOffice, ReportLab, cairo, htmldoc) and the corpus of
# bench/pdfa_corpus.sh, each merged and converted by two builds of the
# program side by side (the change and the program before it), one file
# after the other. Prints for each file and build the wall time, the size,
# the pages that became pictures, the pages that kept less than 95 % of
# their letters and digits, and the pages that look different from the
# source (tests/tools/pdfa-page-report).
#
#   bench/pdfa_pictures_benchmark.sh NEW_KAVELO_INVOKE [OLD_KAVELO_INVOKE]
#
# NEW and OLD are kavelo-invoke of the two builds (built with the tests);
# without OLD only NEW is measured.
set -euo pipefail
new=$(realpath "$1")
old=${2:+$(realpath "$2")}
here=$(dirname "$(realpath "$0")")
fixtures=$here/../tests/tools/pdfa-fixtures
report=$here/../tests/tools/pdfa-page-report
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus
mkdir -p "$corpus" "$work/home"
export TZ=Europe/Vienna HOME=$work/home XDG_DATA_HOME=$work/home/data

source "$here/pdfa_corpus.sh"
for name in brief-logo logo-reportlab bilder-cairo symbole-htmldoc; do
    "$fixtures" "$name" "$corpus/$name.pdf" 2>/dev/null && corpus_add "$corpus/$name.pdf"
done
echo "Korpus: ${#files[@]} Dateien, $pages Seiten"

# measure INVOKE FILE: "seconds KiB pictures textless different" of one
# merge of the file (with an empty page of its own, since a merge needs two
# files) and its conversion.
printf '%%!PS\nshowpage\n' | gs -q -dSAFER -sDEVICE=pdfwrite -o "$work/leer.pdf" - 2>/dev/null
measure() {
    local invoke=$1 file=$2 start end output lines
    output=$work/out.pdf
    rm -f "$output"
    start=$(date +%s.%N)
    "$invoke" merge_pdfs "{\"paths\":[\"$file\",\"$work/leer.pdf\"],\"outputPath\":\"$output\"}" >"$work/answer" 2>/dev/null
    end=$(date +%s.%N)
    grep -q 'als PDF/A-1b gespeichert' "$work/answer" || { echo "kein PDF/A-1b: $(cat "$work/answer")" >&2; }
    qpdf --empty --pages "$file" "$work/leer.pdf" -- "$work/quelle.pdf" 2>/dev/null || true
    lines=$("$report" "$work/quelle.pdf" "$output" 2>/dev/null || true)
    printf '%.2f %d %d %d %d' "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" $(($(stat -c %s "$output") / 1024)) \
        "$(grep -c 'picture yes' <<<"$lines" || true)" \
        "$(awk '{ share = substr($5, 2) + 0; if (share < 95) n++ } END { print n + 0 }' <<<"$lines")" \
        "$(awk '$10 != 0 { n++ } END { print n + 0 }' <<<"$lines")"
}

printf '%-28s %5s | %-30s | %-30s\n' "Datei" "Seiten" "vorher: s KiB Bild ohneText anders" "jetzt: s KiB Bild ohneText anders"
declare -a total_old=(0 0 0 0 0) total_new=(0 0 0 0 0)
for file in "${files[@]}"; do
    count=$(pdfinfo "$file" | sed -n 's/^Pages: *//p')
    read -r -a now <<<"$(measure "$new" "$file")"
    before=(- - - - -)
    [ -n "$old" ] && read -r -a before <<<"$(measure "$old" "$file")"
    printf '%-28s %5d | %-30s | %-30s\n' "$(basename "$file")" "$count" "${before[*]}" "${now[*]}"
    for i in 0 1 2 3 4; do
        total_new[$i]=$(awk -v a="${total_new[$i]}" -v b="${now[$i]}" 'BEGIN { print a + b }')
        [ -n "$old" ] && total_old[$i]=$(awk -v a="${total_old[$i]}" -v b="${before[$i]}" 'BEGIN { print a + b }')
    done
done
printf '%-28s %5d | %-30s | %-30s\n' "Summe" "$pages" "${total_old[*]}" "${total_new[*]}"
