#!/bin/bash
# merge_pdfs through kavelo-invoke with rotated pages, a re-encoded TrueType
# font and a PDF 1.2 Type 3 font (tests/tools/pdfa-fixtures): the PDF/A-1b
# result shows every page as before, keeps the text and is valid for Preflight.
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"
tools=$(realpath "$here/../tools")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data
# Ghostscript writes its dates in local time; Preflight wants an offset.
export TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT KAVELO_DEFAULT_RGB_ICC

in=$work/in
mkdir -p "$in" "$work/out"
"$tools/pdfa-fixtures" gedreht "$in/gedreht.pdf"
"$tools/pdfa-fixtures" umlaute-truetype "$in/umlaute.pdf"
"$tools/pdfa-fixtures" type3-pdf12 "$in/type3.pdf"

# shown_sizes PDF PAGES: "WIDTHxHEIGHT" of every page as it is shown (the
# media box turned by /Rotate), rounded to whole points.
shown_sizes() {
    pdfinfo -f 1 -l "$2" "$1" | awk '
        / size: / { w[$2] = $4; h[$2] = $6 }
        / rot: / { r[$2] = $4 }
        END {
            for (p = 1; p in w; p++) {
                if (r[p] == 90 || r[p] == 270) printf "%.0fx%.0f ", h[p], w[p]
                else printf "%.0fx%.0f ", w[p], h[p]
            }
        }'
}

# Pages 1 to 8: upright, 90, 180, 270 on the page, 90 and 270 inherited,
# sideways text, a landscape photo turned upright; 9 and 10 upright A4.
expected="595x842 842x595 595x842 842x595 842x595 842x595 595x842 595x842 595x842 595x842 "
invoke merge_pdfs "{\"paths\":[\"$in/gedreht.pdf\",\"$in/umlaute.pdf\",\"$in/type3.pdf\"],\"outputPath\":\"$work/out/akt.pdf\"}"
expect_eq "converted" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "no warning" "<fehlt>" "$(json_field "$out" warning)"
result=$work/out/akt.pdf
expect_eq "shown sizes of the sources" "$(shown_sizes "$in/gedreht.pdf" 8)595x842 595x842 " "$expected"
expect_eq "shown sizes after the conversion" "$expected" "$(shown_sizes "$result" 10)"
expect_eq "Preflight" "" "$("$tools/pdfa-preflight" "$result" 2>&1)"
expect_eq "text of the TrueType page" "$(text_lines "$in/umlaute.pdf")" "$(pdftotext -q -f 9 -l 9 "$result" - | grep -v '^[[:space:]]*$' | tr -d '\f')"
expect_contains "umlauts" "Größenänderung der Grundstücksfläche" "$(text_lines "$result")"
expect_eq "text of the sideways page" "$(pdftotext -q -f 7 -l 7 "$in/gedreht.pdf" - | tr -d '\f')" \
    "$(pdftotext -q -f 7 -l 7 "$result" - | tr -d '\f')"

finish
