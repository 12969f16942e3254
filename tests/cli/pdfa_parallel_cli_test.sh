#!/bin/bash
# merge_pdfs of a 60-page document from several producers (ReportLab,
# img2pdf, LibreOffice, Ghostscript, groff, cairo; tests/tools/pdfa-fixtures):
# the conversion in page ranges by several Ghostscript processes gives what
# one Ghostscript run gives (pages, text and look of every page, Preflight),
# written as PDF/A-1 requires; a range that fails, hangs or cannot finish
# leaves the plain PDF with the warning, ends the other ranges and leaves
# nothing behind.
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
in=$work/in
mkdir -p "$in" "$work/out" "$work/tmp" "$work/bin"

# 8 + 1 + 1 + 1 + 1 + 20 + 17 + 10 pages, and the TrueType page again: 60.
names=(gedreht ligaturen umlaute-truetype type3-pdf12 transparenz verweise handbuch handbuch-cairo)
# LibreOffice in a fresh profile now and then falls back to another font on
# a busy machine; the fixture is then made again (a third failure counts).
fixture() { "$tools/pdfa-fixtures" "$@"; }
for name in "${names[@]}"; do fixture "$name" "$in/$name.pdf"; done
files=()
for name in "${names[@]}"; do files+=("$in/$name.pdf"); done
files+=("$in/umlaute-truetype.pdf")
paths=$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1:]))' "${files[@]}")

# A Ghostscript that logs every conversion (not the version probe).
logging_ghostscript "$work/bin/gs-protokoll" "$work/gs.log"

# merge WORKERS NAME: merge_pdfs into out/NAME.pdf with at most WORKERS
# Ghostscript processes; sets $runs to the number of conversions.
merge() {
    rm -f "$work/gs.log"
    KAVELO_TEST_PDFA_WORKERS=$1 KAVELO_GHOSTSCRIPT=$work/bin/gs-protokoll \
        invoke merge_pdfs "{\"paths\":$paths,\"outputPath\":\"$work/out/$2.pdf\"}"
    runs=0
    [ ! -f "$work/gs.log" ] || runs=$(wc -l <"$work/gs.log")
}

# nothing_left WHAT: no work folder in the temporary folder, no temporary
# output beside the result.
nothing_left() {
    expect_eq "$1: temporary folder empty" "" "$(ls -A "$work/tmp")"
    expect_eq "$1: no temporary output" "" "$(ls -A "$work/out" | grep -e '-pdfa-' || true)"
}

merge 1 einzeln
expect_eq "one run: converted" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
# One run for the pages, one for the text of the page that became a picture
# (transparenz).
expect_eq "one run: one Ghostscript for the pages and one for the pictured page's text" "2" "$runs"
merge 4 bereiche
expect_eq "ranges: converted" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "ranges: no warning" "<fehlt>" "$(json_field "$out" warning)"
[ "$runs" -ge 2 ] || expect_eq "ranges: several Ghostscript runs" "2 or more" "$runs"; echo "$runs Ghostscript runs for the ranges"
nothing_left "ranges"

single=$work/out/einzeln.pdf
ranges=$work/out/bereiche.pdf
expect_eq "pages of the one run" "60" "$(page_count "$single")"
expect_eq "pages of the ranges" "60" "$(page_count "$ranges")"
expect_eq "Preflight of the one run" "" "$("$tools/pdfa-preflight" "$single" 2>&1)"
expect_eq "Preflight of the ranges" "" "$("$tools/pdfa-preflight" "$ranges" 2>&1)"
expect_eq "qpdf --check" "0" "$(qpdf --check "$ranges" >/dev/null 2>&1; echo $?)"

# Text and look of every page as in the one run.
expect_eq "pages whose text differs" "" "$(pages_with_other_text "$single" "$ranges" 60)"
expect_contains "text of a linked page" "Verweise, Seite 5" "$(pdftotext -q -f 17 -l 17 "$ranges" -)"
expect_eq "pages that look different" "" "$(pages_with_other_look "$single" "$ranges" 60)"

# The merge has no document information of its own: both carry the one
# that the conversion writes, with Ghostscript's producer.
doc_info() { pdfinfo "$1" | grep -E '^(Title|Creator|Producer|Metadata Stream):'; }
expect_eq "document information of the one run" "Title:           PDF/A-1b
Creator:         Kavelo via Ghostscript
Producer:        GPL Ghostscript
Metadata Stream: yes" "$(doc_info "$single" | sed 's/^\(Producer: *GPL Ghostscript\) .*/\1/')"
expect_eq "document information of the ranges" "$(doc_info "$single")" "$(doc_info "$ranges")"
# Each range embeds its fonts and images again; stored once, the file is at
# most 1.2 times the one run's.
expect_ranges_within_one_run_size "$single" "$ranges"

# PDF/A-1: no object streams, no cross-reference stream, an end-of-line
# before every endstream; one catalog with the output intent.
expect_eq "written for PDF/A-1" "ok" "$(python3 - "$ranges" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
problems = []
if re.search(rb"/Type\s*/ObjStm", data): problems.append("object stream")
if re.search(rb"/Type\s*/XRef", data) or b"\nxref" not in data: problems.append("cross-reference stream")
if re.search(rb"[^\r\n]endstream", data): problems.append("endstream without end-of-line")
if len(re.findall(rb"/Type\s*/Catalog", data)) != 1: problems.append("catalogs")
if len(re.findall(rb"/S\s*/GTS_PDFA1", data)) != 1: problems.append("output intents")
print(", ".join(problems) or "ok")
PY
)"

# A stand-in Ghostscript that treats the range holding page 5 of the linked
# document by FAULT ("scheitern": fails with its own words after a moment;
# "haengen": never ends; "kaputt": writes something that is no PDF and
# reports success) and the other ranges by OTHERS ("echt": the real
# Ghostscript; "haengen").
gs_real=$(command -v gs)
cat >"$work/bin/gs-teil" <<SH
#!/bin/bash
[ "\$1" = --version ] && exec "$gs_real" --version
input=\${@: -1}
if pdftotext -q "\$input" - | grep -q 'Verweise, Seite 5$'; then mode=\$FAULT; else mode=\$OTHERS; fi
case \$mode in
    scheitern) sleep 0.3; echo "Seitenbereich abgelehnt" >&2; exit 1 ;;
    haengen) sleep 120 ;;
    kaputt)
        for argument in "\$@"; do
            case \$argument in -sOutputFile=*) echo "kein PDF" >"\${argument#-sOutputFile=}" ;; esac
        done ;;
    *) exec "$gs_real" "\$@" ;;
esac
SH
chmod +x "$work/bin/gs-teil"

plain_message="PDFs wurden zusammengeführt und als normales PDF gespeichert."
# failing_range FAULT OTHERS WORKERS EXPECTED_WARNING (a warning that ends in
# "*" is compared up to there)
failing_range() {
    local case="$1/$2"
    local started=$SECONDS
    FAULT=$1 OTHERS=$2 KAVELO_TEST_PDFA_WORKERS=$3 KAVELO_GHOSTSCRIPT=$work/bin/gs-teil \
        invoke merge_pdfs "{\"paths\":$paths,\"outputPath\":\"$work/out/teil.pdf\"}"
    expect_eq "$case: plain PDF" "$plain_message" "$(json_field "$out" message)"
    local expected=$4 warning
    warning=$(json_field "$out" warning)
    if [[ $expected == *'*' ]]; then
        expected=${expected%'*'}
        warning=${warning:0:${#expected}}
    fi
    expect_eq "$case: warning" "$expected" "$warning"
    expect_eq "$case: the plain merge stays" "60 kein Ghostscript" \
        "$(page_count "$work/out/teil.pdf") $(pdfinfo "$work/out/teil.pdf" | grep -q Ghostscript && echo Ghostscript || echo kein Ghostscript)"
    # The hanging stand-ins sleep two minutes: ended long before.
    [ $((SECONDS - started)) -lt 60 ] || expect_eq "$case: ended early" "< 60 s" "$((SECONDS - started)) s"
    # Every Ghostscript of the conversion has been ended when it answers.
    local deadline=$((SECONDS + 10))
    while pgrep -f "$work/bin/gs-teil" >/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
    expect_eq "$case: no Ghostscript left" "" "$(pgrep -f "$work/bin/gs-teil" || true)"
    nothing_left "$case"
}

failing_range scheitern echt 4 "PDF/A-1b konnte nicht erzeugt werden: PDF/A-1b-Konvertierung fehlgeschlagen: Seitenbereich abgelehnt"
# As many processes as ranges: the failing range ends the hanging others.
failing_range scheitern haengen 64 "PDF/A-1b konnte nicht erzeugt werden: PDF/A-1b-Konvertierung fehlgeschlagen: Seitenbereich abgelehnt"
# A range whose result cannot be read ends the others at once; qpdf's words
# follow the sentence.
failing_range kaputt haengen 4 \
    "PDF/A-1b konnte nicht erzeugt werden: PDF/A-1b-Konvertierung konnte die Seitenbereiche nicht zusammenfügen: *"
# The time limit (shortened for the test) holds for every range and the
# frame. The message names the limit the program sets (its rule is tested in
# tests/unit/pdfa_time_limit_test.cpp).
KAVELO_TEST_PROCESS_TIME_LIMIT_MS=3000 failing_range haengen haengen 4 \
    "PDF/A-1b konnte nicht erzeugt werden: PDF/A-1b-Konvertierung wurde abgebrochen, weil Ghostscript nach *"
expect_eq "haengen/haengen: the limit in words" "ok" \
    "$(grep -qE 'nach [0-9]+ (Sekunden|Minuten) noch nicht fertig war\.$' <<<"$(json_field "$out" warning)" && echo ok || json_field "$out" warning)"

finish
