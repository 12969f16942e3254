#!/bin/bash
# merge_pdfs through kavelo-invoke on PDFs with transparency from real
# producers (tests/tools/pdfa-fixtures): logos and icons with an alpha
# channel from ReportLab, cairo, htmldoc, Prawn and LibreOffice, a PNG whose alpha
# is opaque everywhere, half-transparent boxes. A page becomes a picture
# only where its look needs it, and every page keeps its text and its look:
# tests/tools/pdfa-page-report compares every page with the source.
# Reads the fixtures that ctest makes once per run (fixtures.pdfa).
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"
tools=$(realpath "$here/../tools")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/tmp"
export HOME=$work XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
# Ghostscript writes its dates in local time; Preflight wants an offset.
export TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT KAVELO_DEFAULT_RGB_ICC

in=$work/in
names=(logo-reportlab bilder-cairo symbole-htmldoc logo-prawn brief-logo transparenz)
paths=()
for name in "${names[@]}"; do
    "$tools/pdfa-fixtures" "$name" "$in/$name.pdf"
    paths+=("\"$in/$name.pdf\"")
done
qpdf --empty --pages "${paths[@]//\"/}" -- "$work/quelle.pdf"

request="{\"paths\":[$(IFS=,; echo "${paths[*]}")],\"outputPath\":\"$work/out/akt.pdf\"}"
invoke merge_pdfs "$request"
expect_eq "converted" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "no warning" "<fehlt>" "$(json_field "$out" warning)"
result=$work/out/akt.pdf
expect_eq "Preflight" "" "$("$tools/pdfa-preflight" "$result" 2>&1)"

report=$("$tools/pdfa-page-report" "$work/quelle.pdf" "$result")
echo "$report"
# Pictures only where the look needs one: the logo on the yellow box
# (logo-reportlab page 2), the half-transparent box over text (bilder-cairo
# page 1) and the half-transparent rectangle (transparenz). The logos and
# icons on empty paper and the opaque alpha channel keep their pages as
# they are.
expect_eq "pages that became pictures" "no yes no yes no no no no no no yes" \
    "$(awk '{ printf "%s%s", sep, $8; sep = " " }' <<<"$report")"
# Every page keeps at least 95 % of its letters and digits, and no square
# of 1.4 mm looks different.
expect_eq "pages that lost text" "" "$(awk '{ share = substr($5, 2) + 0; if (share < 95) print $2 }' <<<"$report")"
expect_eq "pages that look different" "" "$(awk '$10 != 0 { print $2 }' <<<"$report")"

finish
