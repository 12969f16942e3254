#!/bin/bash
# merge_pdfs through kavelo-invoke on office letters that name their fonts
# without embedding them (tests/tools/pdfa-fixtures buero-*): Calibri,
# Cambria, Arial, Arial Narrow, Times New Roman and Courier New in four styles
# each get fonts with their widths (Debian's Carlito, Caladea and Liberation),
# so the result is valid PDF/A-1b, embeds those fonts and places every word
# where the source does. Verdana has no such font: the conversion fails with
# the font named, also when the letter is merged with a valid file.
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"
tools=$(realpath "$here/../tools")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
# Ghostscript writes its dates in local time; Preflight wants an offset.
export TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT KAVELO_DEFAULT_RGB_ICC KAVELO_TEST_PDFA_WORKERS
in=$work/in
mkdir -p "$in" "$work/out" "$work/tmp"
ps_pdf "$in/anlage.pdf" "Anlage"

# merge NAME FILE...: merge_pdfs of the files into out/NAME.pdf.
merge() {
    local name=$1
    shift
    local paths
    paths=$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1:]))' "$@")
    invoke merge_pdfs "{\"paths\":$paths,\"outputPath\":\"$work/out/$name.pdf\"}"
    expect_eq "$name: answered" "0" "$code"
}

# word_boxes PDF: every word of page 1 with its left and right edge, one a
# line (the height of a box follows the ascent and descent that the font
# declares, which the embedded font declares anew).
word_boxes() {
    pdftotext -q -bbox -f 1 -l 1 "$1" - |
        sed -n 's/.*<word xMin="\([0-9.]*\)" yMin="[0-9.]*" xMax="\([0-9.]*\)" yMax="[0-9.]*">\([^<]*\)<.*/\3 \1 \2/p'
}

# family FIXTURE FREE-FONT...: the embedded fonts the result must show for
# the four styles, in the order of the fixture's lines.
check_family() {
    local fixture=$1
    shift
    "$tools/pdfa-fixtures" "$fixture" "$in/$fixture.pdf"
    expect_eq "$fixture: no font embedded in the source" "no no no no" \
        "$(pdffonts "$in/$fixture.pdf" | awk 'NR > 2 { printf "%s%s", sep, $(NF-4); sep = " " }')"
    merge "$fixture" "$in/$fixture.pdf" "$in/anlage.pdf"
    local result=$work/out/$fixture.pdf
    expect_eq "$fixture: message" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
    expect_eq "$fixture: no warning" "<fehlt>" "$(json_field "$out" warning)"
    expect_eq "$fixture: Preflight" "" "$("$tools/pdfa-preflight" "$result" 2>&1 | head -c 2000)"
    expect_eq "$fixture: pages" "2" "$(page_count "$result")"
    # pdffonts: name, then "emb" yes; the fonts of page 1 in order.
    expect_eq "$fixture: embedded fonts" "$*" \
        "$(pdffonts -f 1 -l 1 "$result" | awk 'NR > 2 && $(NF-4) == "yes" && $1 != "Helvetica" { printf "%s%s", sep, $1; sep = " " }')"
    expect_eq "$fixture: text" "$(pdftotext -q -f 1 -l 1 "$in/$fixture.pdf" -)" "$(pdftotext -q -f 1 -l 1 "$result" -)"
    expect_eq "$fixture: every word where it was (within 0.01 pt)" "ok" \
        "$(python3 - <(word_boxes "$in/$fixture.pdf") <(word_boxes "$result") <<'PY'
import sys
before, after = (open(name).read().split("\n") for name in sys.argv[1:3])
moved = [f"{a} -> {b}" for a, b in zip(before, after)
         if a.split()[:1] != b.split()[:1] or any(abs(float(x) - float(y)) > 0.01 for x, y in zip(a.split()[1:], b.split()[1:]))]
print("ok" if len(before) == len(after) and len(before) > 1 and not moved else f"{len(before)} {len(after)} {moved[:3]}")
PY
)"
}

check_family buero-calibri Carlito Carlito-Bold Carlito-Italic Carlito-BoldItalic
check_family buero-cambria Caladea-Regular Caladea-Bold Caladea-Italic Caladea-BoldItalic
check_family buero-arial LiberationSans LiberationSans-Bold LiberationSans-Italic LiberationSans-BoldItalic
check_family buero-arial-narrow LiberationSansNarrow LiberationSansNarrow-Bold LiberationSansNarrow-Italic \
    LiberationSansNarrow-BoldItalic
check_family buero-times LiberationSerif LiberationSerif-Bold LiberationSerif-Italic LiberationSerif-BoldItalic
check_family buero-courier LiberationMono LiberationMono-Bold LiberationMono-Italic LiberationMono-BoldItalic

# Verdana, alone and merged with a valid letter: the merged plain PDF stays,
# with all pages, and the warning names the font.
"$tools/pdfa-fixtures" buero-verdana "$in/buero-verdana.pdf"
verdana="PDF/A-1b konnte nicht erzeugt werden: Die Schrift Verdana ist nicht eingebettet, und es steht Ghostscript \
keine Schrift mit denselben Zeichenbreiten zur Verfügung; das Ergebnis wäre kein PDF/A-1b."
for files in "verdana:$in/buero-verdana.pdf $in/anlage.pdf" "gemischt:$in/buero-calibri.pdf $in/buero-verdana.pdf"; do
    name=${files%%:*}
    # shellcheck disable=SC2086
    merge "$name" ${files#*:}
    result=$work/out/$name.pdf
    expect_eq "$name: message" "PDFs wurden zusammengeführt und als normales PDF gespeichert." "$(json_field "$out" message)"
    expect_eq "$name: warning" "$verdana" "$(json_field "$out" warning)"
    expect_eq "$name: plain merge kept" "2 kein Ghostscript" \
        "$(page_count "$result") $(pdfinfo "$result" | grep -q Ghostscript && echo Ghostscript || echo kein Ghostscript)"
done
expect_contains "gemischt: the Calibri page is there" "Grüße aus Wien (Calibri,Bold)" "$(pdftotext -q -f 1 -l 1 "$work/out/gemischt.pdf" -)"

finish
