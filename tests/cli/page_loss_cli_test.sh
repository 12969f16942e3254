#!/bin/bash
# Sources whose page trees announce pages that cannot be read, made from
# Ghostscript PDFs by editing their page tree root: merge_pdfs and both
# roads of create_bank_signature_confirmation refuse a source that gives
# none of its announced pages and name a source that gives only some of
# them in the answer's warning; the result holds every readable page.
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/tmp" "$work/leer"
export HOME=$work XDG_DATA_HOME=$work/data TMPDIR=$work/tmp TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT
in=$work/in

ps_pdf "$in/zwei.pdf" "Zwei A" "Zwei B"
ps_pdf "$work/quelle.pdf" "Quelle A" "Quelle B"
ps_pdf "$work/quelle3.pdf" "Drei A" "Drei B" "Drei C"
broken_tree_pdf "$work/quelle.pdf" "$in/generation.pdf" wrong-generation
broken_tree_pdf "$work/quelle3.pdf" "$in/fehlend.pdf" missing-object
broken_tree_pdf "$work/quelle.pdf" "$in/ohne-kids.pdf" kids-null
# What a viewer announces for them.
expect_eq "fixtures announce their pages" "2 3 2" \
    "$(page_count "$in/generation.pdf") $(page_count "$in/fehlend.pdf") $(page_count "$in/ohne-kids.pdf")"

lost_one() {  # lost_one PATH ANNOUNCED
    printf 'PDF wurde unvollständig übernommen (%s): 1 von %s angekündigten Seiten konnte nicht gelesen werden und fehlt im Ergebnis.' "$1" "$2"
}

# ---- merge_pdfs ----
invoke merge_pdfs "{\"paths\":[\"$in/zwei.pdf\",\"$in/generation.pdf\",\"$in/zwei.pdf\"],\"outputPath\":\"$work/out/a.pdf\"}"
expect_eq "merge: converted" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "merge: the loss named" "$(lost_one "$in/generation.pdf" 2)" "$(json_field "$out" warning)"
expect_eq "merge: every readable page" "Zwei A|Zwei B|Quelle A|Zwei A|Zwei B" "$(text_lines "$work/out/a.pdf" | paste -sd'|')"
expect_eq "merge: pages" 5 "$(page_count "$work/out/a.pdf")"

set +e
out=$(PATH="$work/leer" "$KAVELO_INVOKE" merge_pdfs \
    "{\"paths\":[\"$in/fehlend.pdf\",\"$in/generation.pdf\"],\"outputPath\":\"$work/out/b.pdf\"}" 2>/dev/null)
set -e
expect_eq "merge without Ghostscript: plain" "PDFs wurden zusammengeführt und als normales PDF gespeichert." \
    "$(json_field "$out" message)"
expect_contains "merge without Ghostscript: both losses, then the conversion" \
    "$(lost_one "$in/fehlend.pdf" 3) $(lost_one "$in/generation.pdf" 2) PDF/A-1b konnte nicht erzeugt werden: " \
    "$(json_field "$out" warning)"
expect_eq "merge without Ghostscript: pages" "Drei A|Drei C|Quelle A" "$(text_lines "$work/out/b.pdf" | paste -sd'|')"

invoke merge_pdfs "{\"paths\":[\"$in/zwei.pdf\",\"$in/ohne-kids.pdf\",\"$in/zwei.pdf\"],\"outputPath\":\"$work/out/c.pdf\"}"
expect_eq "merge: no readable page refused" \
    "\"PDF konnte nicht gelesen werden ($in/ohne-kids.pdf): keine der 2 angekündigten Seiten kann gelesen werden\"" "$out"
expect_eq "merge: nothing written when refused" "" "$(ls -A "$work/out" | grep c.pdf || true)"

# ---- create_bank_signature_confirmation ----
bank() {  # bank SOURCE OUTPUT FORM_REST [ENV...]
    local source=$1 output=$2 rest=$3
    shift 3
    set +e
    out=$(env "$@" "$KAVELO_INVOKE" create_bank_signature_confirmation \
        "$(printf '{"form":{"pdfPath":"%s"%s},"outputPath":"%s"}' "$source" "$rest" "$output")" 2>/dev/null)
    set -e
}
positioned=',"pages":[{"items":[{"x":72,"y":700,"text":"Zusatz","font":"Helvetica","size":12,"color":[0,0,0],"underline":false,"width":50}]}]'
footer=',"footerText":"Fusszeile"'

for road in rewrite update; do
    fault=KAVELO_TEST_FAULT=none
    [ "$road" = update ] && fault=KAVELO_TEST_FAULT=append-rewrite
    bank "$in/generation.pdf" "$work/out/bank-$road.pdf" "$positioned" "$fault"
    expect_eq "bank $road: converted" "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert." \
        "$(json_field "$out" message)"
    expect_eq "bank $road: the loss named" "$(lost_one "$in/generation.pdf" 2)" "$(json_field "$out" warning)"
    expect_eq "bank $road: pages" "Quelle A|Zusatz" "$(text_lines "$work/out/bank-$road.pdf" | paste -sd'|')"
    expect_eq "bank $road: page count" 2 "$(page_count "$work/out/bank-$road.pdf")"
done

bank "$in/fehlend.pdf" "$work/out/bank-fuss.pdf" "$footer"
expect_eq "bank footer: the loss named" "$(lost_one "$in/fehlend.pdf" 3)" "$(json_field "$out" warning)"
expect_eq "bank footer: pages" 3 "$(page_count "$work/out/bank-fuss.pdf")"
expect_contains "bank footer: readable pages and the text page" "Drei A|Drei C|PDF mit Text" \
    "$(text_lines "$work/out/bank-fuss.pdf" | paste -sd'|')"

bank "$in/ohne-kids.pdf" "$work/out/bank-leer.pdf" "$footer"
expect_eq "bank footer: no readable page refused" \
    "\"PDF konnte nicht gelesen werden ($in/ohne-kids.pdf): keine der 2 angekündigten Seiten kann gelesen werden\"" "$out"
reason="PDF konnte nicht gelesen werden ($in/ohne-kids.pdf): keine der 2 angekündigten Seiten kann gelesen werden"
bank "$in/ohne-kids.pdf" "$work/out/bank-leer.pdf" "$positioned"
expect_eq "bank positioned: no readable page refused by both ways" \
    "\"$reason (Fallback ebenfalls fehlgeschlagen: aus demselben Grund)\"" "$out"
expect_eq "bank: nothing written when refused" "" "$(ls -A "$work/out" | grep leer || true)"

finish
