#!/bin/bash
# merge_pdfs and the bank signature confirmation through kavelo-invoke on
# files that used to crash the program, to be answered "PDF/A-1b" although
# Preflight rejected the result or Ghostscript had left content out, or to be
# refused although one Ghostscript run converts them validly, and on files
# whose text-only pages became pictures (tests/tools/pdfa-fixtures). The
# answer says PDF/A-1b only for a file that Preflight accepts, with the text
# of every page kept; otherwise the plain PDF stays with the reason.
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
mkdir -p "$in" "$work/out" "$work/tmp" "$work/bin"
ps_pdf "$in/anlage.pdf" "Anlage"

pdfa_message="PDFs wurden zusammengeführt und als PDF/A-1b gespeichert."
plain_message="PDFs wurden zusammengeführt und als normales PDF gespeichert."
refused="PDF/A-1b konnte nicht erzeugt werden: "

# page_text PDF PAGE: the page's text, every run of white space one space.
page_text() { pdftotext -q -f "$2" -l "$2" "$1" - | tr -s ' \n\f\t' ' ' | sed 's/^ //; s/ $//'; }

# merged NAME [FILE...]: merge_pdfs of the fixture NAME and the one-page
# Anlage (or of the files given) into out/NAME.pdf; sets $result.
merged() {
    local name=$1
    shift
    local files=("$@")
    if [ ${#files[@]} -eq 0 ]; then
        [ -f "$in/$name.pdf" ] || "$tools/pdfa-fixtures" "$name" "$in/$name.pdf"
        files=("$in/$name.pdf" "$in/anlage.pdf")
    fi
    local paths
    paths=$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1:]))' "${files[@]}")
    invoke merge_pdfs "{\"paths\":$paths,\"outputPath\":\"$work/out/$name.pdf\"}"
    expect_eq "$name: answered" "0" "$code"
    result=$work/out/$name.pdf
}

# converted NAME PAGES: answered PDF/A-1b, valid for Preflight, PAGES pages.
converted() {
    expect_eq "$1: message" "$pdfa_message" "$(json_field "$out" message)"
    expect_eq "$1: no warning" "<fehlt>" "$(json_field "$out" warning)"
    expect_eq "$1: Preflight" "" "$("$tools/pdfa-preflight" "$result" 2>&1 | head -c 2000)"
    expect_eq "$1: pages" "$2" "$(page_count "$result")"
}

# kept_plain NAME PAGES WARNING: the plain merge stays, with the warning (a
# warning that ends in "*" is compared up to there).
kept_plain() {
    expect_eq "$1: message" "$plain_message" "$(json_field "$out" message)"
    local expected=$3 warning
    warning=$(json_field "$out" warning)
    if [[ $expected == *'*' ]]; then
        expected=${expected%'*'}
        warning=${warning:0:${#expected}}
    fi
    expect_eq "$1: warning" "$expected" "$warning"
    expect_eq "$1: plain merge kept" "$2 kein Ghostscript" \
        "$(page_count "$result") $(pdfinfo "$result" | grep -q Ghostscript && echo Ghostscript || echo kein Ghostscript)"
}

# 1. Forms nested 90 deep: the no-break space in the innermost form (Helvetica
# not embedded) is mended there. 300 deep: Ghostscript reads the page only
# partly (and says so), 700 deep it gives up; neither crashes the program.
merged formen-90
converted formen-90 2
expect_eq "formen-90: text" "Verschachtelte Formulare Einlage 123" "$(page_text "$result" 1)"
expect_eq "formen-90: Anlage" "Anlage" "$(page_text "$result" 2)"
merged formen-300
kept_plain formen-300 2 \
    "${refused}Ghostscript konnte den Inhalt einer Seite nicht vollständig lesen; im Ergebnis würde ein Teil der Seite fehlen."
merged formen-700
kept_plain formen-700 2 "${refused}PDF/A-1b-Konvertierung fehlgeschlagen: *"

# 2. A "<" inside a literal string hides nothing from the mend.
merged kleiner-als
converted kleiner-als 2
expect_eq "kleiner-als: text" "Preis < 100 EUR Einlage zahl 7" "$(page_text "$result" 1)"

# Fonts chosen by a graphics state, text in a tiling pattern, in a Type 3
# glyph and in a form field's appearance without resources of its own. The
# bank confirmation keeps the interactive form, whose default resources name
# the field's font: everything is mended. A merge has no interactive form
# (bookmarks and form fields are not part of its structure), so the field's
# font is unknown: Ghostscript would substitute a font in the standard
# encoding, which has no glyph for 160.
"$tools/pdfa-fixtures" versteckte-schriften "$in/versteckte-schriften.pdf"
item='{"x":72,"y":700,"text":"Zusatz","font":"Helvetica","size":12,"color":[0,0,0],"underline":false,"width":50}'
invoke create_bank_signature_confirmation "{\"form\":{\"pdfPath\":\"$in/versteckte-schriften.pdf\",\"footerText\":\"\",\
\"pageWidth\":595.28,\"pageHeight\":841.89,\"pages\":[{\"items\":[$item]}]},\"outputPath\":\"$work/out/bank.pdf\"}"
result=$work/out/bank.pdf
expect_eq "versteckte-schriften (bank): message" \
    "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "versteckte-schriften (bank): Preflight" "" "$("$tools/pdfa-preflight" "$result" 2>&1 | head -c 2000)"
expect_eq "versteckte-schriften (bank): pages" "5" "$(page_count "$result")"
expect_eq "versteckte-schriften (bank): graphics state font" "Seite 1: Grafikzustand Grafik zustand" "$(page_text "$result" 1)"
expect_eq "versteckte-schriften (bank): form field" "Seite 4: Formularfeld Feld wert" "$(page_text "$result" 4)"
expect_eq "versteckte-schriften (bank): added page" "Zusatz" "$(page_text "$result" 5)"
merged versteckte-schriften
kept_plain versteckte-schriften 5 "${refused}Geschützte Leerzeichen oder weiche Trennstriche in nicht eingebetteten \
Schriften lassen sich nicht gültig einbetten (Seite 4: Schrift Helv, Zeichencode 160)."

# Type 3 bitmap fonts as pdfTeX writes them: each width agrees with the
# glyph's own d1 again (9.565 and 11.478, as in the source); no /BaseEncoding
# in the encoding. The page looks as before.
for name in type3-pdftex type3-basis; do
    merged "$name"
    converted "$name" 2
    expect_eq "$name: widths" "9.565 11.478" "$(qpdf --json=1 --json-key=objects "$result" | python3 -c '
import json, sys
objects = json.load(sys.stdin)["objects"]
for value in objects.values():
    if isinstance(value, dict) and value.get("/Subtype") == "/Type3":
        first = value["/FirstChar"]
        widths = value["/Widths"]
        widths = objects[widths] if isinstance(widths, str) else widths
        print(*(widths[code - first] for code in (65, 66)))')"
    expect_eq "$name: no base encoding" "0" "$(qpdf --qdf --object-streams=disable "$result" - | grep -a -c /BaseEncoding || true)"
    expect_eq "$name: look" "$(pdftoppm -r 100 -gray -f 1 -l 1 "$in/$name.pdf" 2>/dev/null | md5sum)" \
        "$(pdftoppm -r 100 -gray -f 1 -l 1 "$result" 2>/dev/null | md5sum)"
done

# 3. groff's PDF driver puts the minus sign at 173: it stays a minus.
merged gropdf-minus
converted gropdf-minus 2
expect_contains "gropdf-minus: minus signs" "Einlage − Zahl 3−4 und − minus" "$(page_text "$result" 1)"
expect_contains "gropdf-minus: negative amount" "Der Betrag ist −100 Euro." "$(page_text "$result" 1)"
# Symbol draws the Euro sign at 160 and an arrow at 173 (alpha, Euro, beta,
# arrowup, chi); ZapfDingbats a dingbat at 173.
merged symbol
converted symbol 2
expect_eq "symbol: text" "Symbol und Dingbats α€β↑χ" "$(page_text "$result" 1 | cut -d' ' -f1-4)"
# A code for which the font's own encoding has no glyph.
merged ohne-glyphe
kept_plain ohne-glyphe 2 "${refused}Zeichencodes, denen die Kodierung einer nicht eingebetteten Schrift kein Zeichen \
zuordnet, lassen sich nicht gültig einbetten (Seite 1: Schrift Helvetica, Zeichencode 128)."
# A Japanese CID font neither embedded nor on the machine: Ghostscript would
# drop everything after the first Japanese character; the plain merge keeps it.
merged japanisch-cid
kept_plain japanisch-cid 4 "${refused}Die Schrift Ryumin-Light ist nicht eingebettet und steht Ghostscript nicht zur \
Verfügung; ihre Zeichen und der Rest der Seite würden im Ergebnis fehlen."
expect_contains "japanisch-cid: plain merge keeps the text" "Seite 2 nach dem Japanischen" "$(page_text "$result" 2)"

# The same judgement for every range of a conversion in ranges: the
# Japanese pages lie in one range of a 50-page merge.
logging_ghostscript "$work/bin/gs-protokoll" "$work/gs.log"
for name in handbuch verweise handbuch-cairo type3-pdftex; do
    [ -f "$in/$name.pdf" ] || "$tools/pdfa-fixtures" "$name" "$in/$name.pdf"
done
rm -f "$work/gs.log"
KAVELO_TEST_PDFA_WORKERS=4 KAVELO_GHOSTSCRIPT=$work/bin/gs-protokoll merged bereiche-japanisch \
    "$in/japanisch-cid.pdf" "$in/handbuch.pdf" "$in/verweise.pdf" "$in/handbuch-cairo.pdf"
[ "$(wc -l <"$work/gs.log")" -ge 2 ] || expect_eq "ranges: several Ghostscript runs" "2 or more" "$(wc -l <"$work/gs.log")"
kept_plain bereiche-japanisch 50 "${refused}Die Schrift Ryumin-Light ist nicht eingebettet und steht Ghostscript nicht \
zur Verfügung; ihre Zeichen und der Rest der Seite würden im Ergebnis fehlen."
# and the Type 3 widths are mended in the joined file.
rm -f "$work/gs.log"
KAVELO_TEST_PDFA_WORKERS=4 KAVELO_GHOSTSCRIPT=$work/bin/gs-protokoll merged bereiche-type3 \
    "$in/type3-pdftex.pdf" "$in/handbuch.pdf" "$in/verweise.pdf" "$in/handbuch-cairo.pdf"
[ "$(wc -l <"$work/gs.log")" -ge 2 ] || expect_eq "ranges: several Ghostscript runs" "2 or more" "$(wc -l <"$work/gs.log")"
converted bereiche-type3 48
expect_eq "bereiche-type3: look of the bitmap page" "$(pdftoppm -r 100 -gray -f 1 -l 1 "$in/type3-pdftex.pdf" 2>/dev/null | md5sum)" \
    "$(pdftoppm -r 100 -gray -f 1 -l 1 "$result" 2>/dev/null | md5sum)"

# 5. Only the page that draws transparency becomes a picture: the graphics
# state with alpha 0.5 that the page tree gives both pages is used on page 2
# only; of 27 slides sharing 27 forms, only slide 23 draws the soft-masked
# image.
merged grafikzustand-geteilt
converted grafikzustand-geteilt 3
expect_eq "grafikzustand-geteilt: page 1 keeps its text" "Seite eins" "$(page_text "$result" 1)"
expect_eq "grafikzustand-geteilt: page 2 is a picture" "yes" "$(is_picture "$result" 2)"
expect_eq "grafikzustand-geteilt: page 2 keeps its text over it" "Seite zwei" "$(page_text "$result" 2)"
expect_eq "grafikzustand-geteilt: page 1 is no picture" "no" "$(is_picture "$result" 1)"
merged folien
converted folien 28
lost=""
pictures=""
for slide in $(seq 1 27); do
    text="Folie $slide Inhalt der Folie $slide"
    [ "$slide" != 23 ] || text="Folie 23"
    [ "$(page_text "$result" "$slide")" = "$text" ] || lost+=" $slide"
    [ "$(is_picture "$result" "$slide")" = no ] || pictures+=" $slide"
done
expect_eq "folien: slides that lost their text" "" "$lost"
# Slide 23's form draws the soft-masked image: a picture, with its title
# over it.
expect_eq "folien: slides that became pictures" " 23" "$pictures"

finish
