#!/bin/bash
# The bank signature confirmation of a 60-page document with document
# information, bookmarks and page labels (tests/tools/pdfa-fixtures
# gliederung): converted in page ranges by several Ghostscript processes, the
# result keeps what one Ghostscript run keeps (document information,
# bookmarks to the same pages, page labels, the text and look of every page,
# validity for Preflight) and is at most 1.2 times as large.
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
unset KAVELO_GHOSTSCRIPT KAVELO_DEFAULT_RGB_ICC KAVELO_TEST_PROCESS_TIME_LIMIT_MS
mkdir -p "$work/out" "$work/tmp" "$work/bin"
source_pdf=$work/gliederung.pdf
"$tools/pdfa-fixtures" gliederung "$source_pdf"

# A Ghostscript that logs every conversion (not the version probe).
logging_ghostscript "$work/bin/gs-protokoll" "$work/gs.log"

item='{"x":72,"y":700,"text":"Unterschrift der Bank","font":"Helvetica","size":12,"color":[0,0,0],"underline":false,"width":200}'
# confirm WORKERS NAME: the bank page added to the document, into out/NAME.pdf,
# with at most WORKERS Ghostscript processes; sets $runs.
confirm() {
    rm -f "$work/gs.log"
    KAVELO_TEST_PDFA_WORKERS=$1 KAVELO_GHOSTSCRIPT=$work/bin/gs-protokoll invoke create_bank_signature_confirmation \
        "{\"form\":{\"pdfPath\":\"$source_pdf\",\"pages\":[{\"items\":[$item]}]},\"outputPath\":\"$work/out/$2.pdf\"}"
    runs=0
    [ ! -f "$work/gs.log" ] || runs=$(wc -l <"$work/gs.log")
}

converted="PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert."
confirm 1 einzeln
expect_eq "one run: converted" "$converted" "$(json_field "$out" message)"
expect_eq "one run: one Ghostscript" "1" "$runs"
confirm 4 bereiche
expect_eq "ranges: converted" "$converted" "$(json_field "$out" message)"
expect_eq "ranges: no warning" "<fehlt>" "$(json_field "$out" warning)"
# At least two ranges and the frame.
[ "$runs" -ge 3 ] || expect_eq "ranges: several Ghostscript runs" "3 or more" "$runs"; echo "$runs Ghostscript runs"
expect_eq "ranges: temporary folder empty" "" "$(ls -A "$work/tmp")"

single=$work/out/einzeln.pdf
ranges=$work/out/bereiche.pdf

# The document information, as the fixture sets it; Producer and the dates
# are Ghostscript's.
info() { pdfinfo "$1" | grep -E '^(Title|Subject|Keywords|Author|Creator|Metadata Stream|Pages):'; }
expected_info="Title:           Kaufvertrag Liegenschaft Hauptstrasse 12
Subject:         Vertragsentwurf mit Anlagen
Keywords:        Kaufvertrag, Grundbuch
Author:          Notariat Muster
Creator:         ReportLab PDF Library - www.reportlab.com
Metadata Stream: yes
Pages:           61"
expect_eq "document information of the one run" "$expected_info" "$(info "$single")"
expect_eq "document information of the ranges" "$expected_info" "$(info "$ranges")"
expect_contains "producer of the ranges" "Producer:        GPL Ghostscript" "$(pdfinfo "$ranges")"

# Bookmarks: level, title and the page each leads to (counted from 1).
bookmarks() {
    qpdf --json --json-key=outlines "$1" | python3 -c '
import json, sys
def walk(items, level):
    for item in items:
        print(level, item["title"], item["destpageposfrom1"])
        walk(item["kids"], level + 1)
walk(json.load(sys.stdin)["outlines"], 0)'
}
expected_bookmarks="0 Deckblatt 1
0 Vertrag 5
0 Kaufpreis 15
0 Grundbuch 30
1 Lastenfreistellung 45
1 Anhänge 57"
expect_eq "bookmarks of the one run" "$expected_bookmarks" "$(bookmarks "$single")"
expect_eq "bookmarks of the ranges" "$expected_bookmarks" "$(bookmarks "$ranges")"

# Page labels: where each numbering starts, its style, first number and
# prefix (i-iv, 1-52, then Anhang A-E with the bank page as Anhang E).
labels() {
    qpdf --json --json-key=pagelabels "$1" | python3 -c '
import json, sys
for entry in json.load(sys.stdin)["pagelabels"]:
    label = entry["label"]
    print(entry["index"], label.get("/S"), label.get("/St", 1), label.get("/P", "u:")[2:] or "-")'
}
expected_labels="0 /r 1 -
4 /D 1 -
56 /A 1 Anhang "
expect_eq "page labels of the one run" "$expected_labels" "$(labels "$single")"
expect_eq "page labels of the ranges" "$expected_labels" "$(labels "$ranges")"

expect_eq "Preflight of the one run" "" "$("$tools/pdfa-preflight" "$single" 2>&1)"
expect_eq "Preflight of the ranges" "" "$("$tools/pdfa-preflight" "$ranges" 2>&1)"
expect_eq "qpdf --check" "0" "$(qpdf --check "$ranges" >/dev/null 2>&1; echo $?)"

# Text and look of every page as in the one run.
expect_eq "pages whose text differs" "" "$(pages_with_other_text "$single" "$ranges" 61)"
expect_contains "text of the bank page" "Unterschrift der Bank" "$(pdftotext -q -f 61 -l 61 "$ranges" -)"
expect_eq "pages that look different" "" "$(pages_with_other_look "$single" "$ranges" 61)"

# Each range embeds the fonts and the photo again; stored once, the file is
# at most 1.2 times the one run's.
expect_ranges_within_one_run_size "$single" "$ranges"
expect_eq "the photo stored once" "1" "$(pdfimages -list "$ranges" | awk 'NR > 2 { print $NF, $(NF-1) }' | sort -u | wc -l)"

finish
