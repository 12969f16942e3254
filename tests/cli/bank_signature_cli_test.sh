#!/bin/bash
# create_bank_signature_confirmation through kavelo-invoke: the order of the
# checks, both roads, the incremental fallback, output = source; results
# checked with qpdf, poppler (text, positions, fonts, a rendered page) and
# PDFBox Preflight.
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"
preflight=$(realpath "$here/../tools/pdfa-preflight")
pgm_region="python3 $(realpath "$here/pgm_region.py")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/out" "$work/leer"
export HOME=$work XDG_DATA_HOME=$work/data TMPDIR=$work/tmp TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT

source_pdf=$work/quelle.pdf
ps_pdf "$source_pdf" "Bankformular"
echo "kein PDF" >"$work/falsch.pdf"

# invoke_plain ARGS: the command without Ghostscript, so the plain PDF stays.
invoke_plain() { invoke_env PATH="$work/leer" -- "$@"; }
invoke_env() {
    local vars=()
    while [ "$1" != "--" ]; do vars+=("$1"); shift; done
    shift
    set +e
    out=$(env "${vars[@]}" "$KAVELO_INVOKE" create_bank_signature_confirmation "$1" 2>/dev/null)
    code=$?
    set -e
}
request() {  # request PDF_PATH OUTPUT_PATH FORM_REST
    printf '{"form":{"pdfPath":"%s"%s},"outputPath":"%s"}' "$1" "$3" "$2"
}

item() {  # item X Y TEXT FONT SIZE R G B UNDERLINE WIDTH
    printf '{"x":%s,"y":%s,"text":"%s","font":"%s","size":%s,"color":[%s,%s,%s],"underline":%s,"width":%s}' "$@"
}

# ---- Checks, in their order ----
invoke create_bank_signature_confirmation "$(request "$work/fehlt.pdf" "$work/fehlt/x.pdf" '')"
expect_eq "source is checked first" "\"PDF wurde nicht gefunden: $work/fehlt.pdf\"" "$out"
invoke create_bank_signature_confirmation "$(request "$source_pdf" "$work/fehlt/x.pdf" ',"footerText":"  \n \t","pages":[{"items":[]}]')"
expect_eq "blank footer before the output path" '"Bitte geben Sie den Text für den unteren Bereich ein."' "$out"
invoke create_bank_signature_confirmation "$(request "$source_pdf" "/" ',"footerText":"x"')"
expect_eq "no parent folder" '"Zielordner konnte nicht ermittelt werden."' "$out"
invoke create_bank_signature_confirmation "$(request "$source_pdf" "$work/fehlt/x.pdf" ',"footerText":"x"')"
expect_eq "missing folder" '"Der ausgewählte Ordner existiert nicht."' "$out"
invoke create_bank_signature_confirmation "$(request "$source_pdf" "$work/out/x.pdf" ",\"pageWidth\":1e39,\"pages\":[{\"items\":[$(item 72 700 a Helvetica 12 0 0 0 false 10)]}]")"
expect_eq "infinite page width" '"Die Angaben zur Textseite enthalten eine Zahl außerhalb des gültigen Bereichs (pageWidth)."' "$out"
invoke create_bank_signature_confirmation "$(request "$source_pdf" "$work/out/x.pdf" ",\"pages\":[{\"items\":[$(item 72 -1e39 a Helvetica 12 0 0 0 false 10)]}]")"
expect_eq "infinite item position" '"Die Angaben zur Textseite enthalten eine Zahl außerhalb des gültigen Bereichs (Seite 1, Eintrag 1, `y`)."' "$out"
invoke create_bank_signature_confirmation "$(request "$work/falsch.pdf" "$work/out/x.pdf" ",\"pages\":[{\"items\":[$(item 72 700 a Helvetica 12 0 0 0 false 10)]}]")"
expect_contains "broken source: both ways fail" "\"PDF konnte nicht gelesen werden ($work/falsch.pdf): " "$out"
expect_eq "broken source: the path once, the cause in German" \
    "\"PDF konnte nicht gelesen werden ($work/falsch.pdf): die Datei ist keine PDF-Datei (Fallback ebenfalls fehlgeschlagen: aus demselben Grund)\"" "$out"
expect_eq "nothing written by failed requests" "" "$(ls -A "$work/out" "$work/tmp" | grep -v ':$' | grep -v '^$' || true)"

# ---- Positioned road, plain PDF ----
page1="$(item 72 700 'Gr\u00fc\u00dfe \u2013 \u20ac' Times-Roman 12 1 0 0 true 100),$(item 300 700 Fett 'Times New Roman Bold' 12 0 0 1 false 30)"
page2="$(item 100 500 Hell Arial 24 1 1 1 false 60)"
form=",\"pageWidth\":0,\"pageHeight\":-5,\"pages\":[{\"items\":[$page1]},{\"items\":[]},{\"items\":[$page2]}]"
invoke_plain "$(request "$source_pdf" "$work/out/bestaetigung" "$form")"
expect_eq "positioned: message" "PDF wurde mit der Textseite zusammengefügt und als normales PDF gespeichert." "$(json_field "$out" message)"
expect_eq "positioned: output name" "bestaetigung.pdf" "$(json_field "$out" fileName)"
result=$work/out/bestaetigung.pdf
expect_eq "positioned: qpdf --check" 0 "$(qpdf --check "$result" >/dev/null 2>&1; echo $?)"
expect_eq "positioned: pages" 3 "$(page_count "$result")"
expect_eq "positioned: sizes" "595 x 842|595.28 x 841.89|595.28 x 841.89" \
    "$(pdfinfo -f 1 -l 3 "$result" | sed -n 's/^Page.*size: *\([0-9.]* x [0-9.]*\).*/\1/p' | paste -sd'|')"
expect_eq "positioned: text and order" "Bankformular|Grüße – €|Fett|Hell" "$(text_lines "$result" | paste -sd'|')"
expect_eq "positioned: standard fonts with WinAnsiEncoding, not embedded" \
    "Times-Roman Type 1 WinAnsi no|Times-Bold Type 1 WinAnsi no|Helvetica Type 1 WinAnsi no" \
    "$(pdffonts -f 2 -l 3 "$result" | awk 'NR > 2 { print $1, $2, $3, $4, $5 }' | paste -sd'|')"
# Word boxes in top-left coordinates: the baseline lies at 841.89 - y.
bbox=$(pdftotext -q -f 2 -l 2 -bbox "$result" - | sed -n 's/.*xMin="\([0-9.]*\)" yMin="\([0-9.]*\)" xMax="\([0-9.]*\)" yMax="\([0-9.]*\)">\(.*\)<\/word>/\5 \1 \2 \3 \4/p')
expect_eq "positioned: word positions" "Grüße ok|– ok|€ ok|Fett ok" "$(awk '{
    ok = ($1 == "Grüße" ? ($2 > 71.5 && $2 < 72.5) : 1) && ($1 == "Fett" ? ($2 > 299.5 && $2 < 300.5) : 1) &&
         $3 > 841.89 - 700 - 14 && $3 < 841.89 - 700 && $5 > 841.89 - 700 && $5 < 841.89 - 700 + 5
    print $1 (ok ? " ok" : " falsch")
}' <<<"$bbox" | paste -sd'|')"

# Rendered at 72 dpi: one pixel per point, row = 842 - y (page height 841.89).
pdftoppm -q -f 2 -l 3 -r 72 -gray "$result" "$work/seite"
page2_image=$(ls "$work"/seite-*2.pgm)
page3_image=$(ls "$work"/seite-*3.pgm)
text_dark=$($pgm_region "$page2_image" 72 130 170 142)
expect_eq "rendered: text near (72, 700)" yes "$([ "$text_dark" -gt 15 ] && echo yes || echo "no ($text_dark)")"
underline_dark=$($pgm_region "$page2_image" 75 143 170 144)
expect_eq "rendered: underline at y 698.56 from x 72 to 172" yes "$([ "$underline_dark" -gt 90 ] && echo yes || echo "no ($underline_dark)")"
expect_eq "rendered: nothing between the two items" 0 "$($pgm_region "$page2_image" 180 120 290 150)"
expect_eq "rendered: nothing in the lower half" 0 "$($pgm_region "$page2_image" 0 450 594 841)"
light_dark=$($pgm_region "$page3_image" 100 320 160 342)
expect_eq "rendered: white text drawn dark instead" yes "$([ "$light_dark" -gt 40 ] && echo yes || echo "no ($light_dark)")"

# ---- The incremental fallback, forced ----
invoke_env PATH="$work/leer" KAVELO_TEST_FAULT=append-rewrite -- "$(request "$source_pdf" "$work/out/nachtrag.pdf" "$form")"
expect_eq "fallback: succeeds" 0 "$code"
expect_eq "fallback: source bytes in front" 0 "$(cmp -s -n "$(stat -c %s "$source_pdf")" "$source_pdf" "$work/out/nachtrag.pdf"; echo $?)"
expect_eq "fallback: qpdf --check" 0 "$(qpdf --check "$work/out/nachtrag.pdf" >/dev/null 2>&1; echo $?)"
expect_eq "fallback: text" "Bankformular|Grüße – €|Fett|Hell" "$(text_lines "$work/out/nachtrag.pdf" | paste -sd'|')"

# ---- Other producers' sources: object streams, AES-256, a damaged table ----
objstm_pdf "$source_pdf" "$work/objstm.pdf"
aes_pdf "$source_pdf" "$work/aes.pdf"
damaged_pdf "$source_pdf" "$work/damaged.pdf"
for variant in objstm aes damaged; do
    invoke_plain "$(request "$work/$variant.pdf" "$work/out/$variant.pdf" "$form")"
    expect_eq "$variant: rewrite pages" 3 "$(page_count "$work/out/$variant.pdf")"
    expect_eq "$variant: rewrite qpdf --check" 0 "$(qpdf --check "$work/out/$variant.pdf" >/dev/null 2>&1; echo $?)"
    expect_eq "$variant: rewrite text" "Bankformular|Grüße – €|Fett|Hell" "$(text_lines "$work/out/$variant.pdf" | paste -sd'|')"
done
expect_eq "aes: the rewrite is not encrypted" "File is not encrypted" "$(qpdf --show-encryption "$work/out/aes.pdf" | head -n 1)"
invoke_env PATH="$work/leer" KAVELO_TEST_FAULT=append-rewrite -- "$(request "$work/objstm.pdf" "$work/out/objstm-nachtrag.pdf" "$form")"
expect_eq "objstm fallback: pages" 3 "$(page_count "$work/out/objstm-nachtrag.pdf")"
expect_eq "objstm fallback: qpdf --check" 0 "$(qpdf --check "$work/out/objstm-nachtrag.pdf" >/dev/null 2>&1; echo $?)"
invoke_env PATH="$work/leer" KAVELO_TEST_FAULT=append-rewrite -- "$(request "$work/aes.pdf" "$work/out/aes-nachtrag.pdf" "$form")"
expect_contains "aes fallback: refused, nothing unencrypted appended" "(Fallback ebenfalls fehlgeschlagen: PDF konnte nicht gespeichert werden: eine verschlüsselte PDF kann nicht durch einen Nachtrag ergänzt werden)" "$out"
expect_eq "aes fallback: nothing written" no "$([ -e "$work/out/aes-nachtrag.pdf" ] && echo yes || echo no)"

# ---- Output = source ----
cp "$source_pdf" "$work/out/eigen.pdf"
invoke_plain "$(request "$work/out/eigen.pdf" "$work/out/eigen.pdf" "$form")"
expect_eq "output = source: pages" 3 "$(page_count "$work/out/eigen.pdf")"
cp "$source_pdf" "$work/out/kaputt.pdf"
invoke_env PATH="$work/leer" KAVELO_TEST_FAULT=interrupted-write -- "$(request "$work/out/kaputt.pdf" "$work/out/kaputt.pdf" "$form")"
expect_contains "failed write: combined save error" "PDF konnte nicht gespeichert werden: No space left on device (os error 28) (Fallback ebenfalls fehlgeschlagen: " "$out"
expect_eq "failed write: source unchanged" 0 "$(cmp -s "$source_pdf" "$work/out/kaputt.pdf"; echo $?)"

# ---- Footer road ----
invoke_plain "$(request "$source_pdf" "$work/out/fuss.pdf" ',"footerText":"  Bitte   unterschreiben\n Sie hier ","pages":[{"items":[]}]')"
expect_eq "footer: message" "PDF wurde mit der Textseite zusammengefügt und als normales PDF gespeichert." "$(json_field "$out" message)"
expect_eq "footer: pages" 2 "$(page_count "$work/out/fuss.pdf")"
lines=$(pdftotext -q -f 2 -l 2 -layout "$work/out/fuss.pdf" - | sed 's/[[:space:]]*$//' | grep -v '^$' | paste -sd'|')
expect_eq "footer: lines" "PDF mit Text|Zusätzliche Textseite|Erstellt am: DATUM|Bitte unterschreiben Sie hier" \
    "$(sed -E 's/Erstellt am: [0-3][0-9]\.[01][0-9]\.[0-9]{4} [0-2][0-9]:[0-5][0-9]/Erstellt am: DATUM/' <<<"$lines")"
invoke_plain "$(request "$source_pdf" "$work/out/fuss2.pdf" ',"footerText":"Text"')"
expect_eq "footer without pages key" 2 "$(page_count "$work/out/fuss2.pdf")"
expect_eq "footer: no text page left behind" "" "$(ls -A "$work/tmp")"

# ---- With Ghostscript: PDF/A-1b ----
invoke create_bank_signature_confirmation "$(request "$source_pdf" "$work/out/pdfa.pdf" "$form")"
expect_eq "PDF/A: message" "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "PDF/A: no warning" "<fehlt>" "$(json_field "$out" warning)"
expect_eq "PDF/A: Preflight" 0 "$("$preflight" "$work/out/pdfa.pdf" >/dev/null 2>&1; echo $?)"
expect_eq "PDF/A: pages" 3 "$(page_count "$work/out/pdfa.pdf")"
# While Ghostscript converts, the chosen name holds nothing: the result is
# converted beside it and takes the name only when finished.
cat >"$work/gs-blick" <<SH
#!/bin/sh
[ "\$1" = --version ] || ls -A "$work/out" >"$work/gs-blick.log"
exec gs "\$@"
SH
chmod +x "$work/gs-blick"
invoke_env KAVELO_GHOSTSCRIPT="$work/gs-blick" -- "$(request "$source_pdf" "$work/out/im-entstehen.pdf" "$form")"
expect_eq "PDF/A: converted beside the name" "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
expect_eq "PDF/A: nothing under the chosen name during the conversion" "" "$(grep -x 'im-entstehen.pdf' "$work/gs-blick.log" || true)"
expect_contains "PDF/A: the merged file beside it during the conversion" ".tmp" "$(cat "$work/gs-blick.log")"
expect_eq "PDF/A: the finished result under the chosen name" 0 "$("$preflight" "$work/out/im-entstehen.pdf" >/dev/null 2>&1; echo $?)"
invoke create_bank_signature_confirmation "$(request "$source_pdf" "$work/out/fuss-pdfa.pdf" ',"footerText":"Bitte hier unterschreiben"')"
expect_eq "PDF/A footer: Preflight" 0 "$("$preflight" "$work/out/fuss-pdfa.pdf" >/dev/null 2>&1; echo $?)"

# ---- Sources whose page tree root passes on a CropBox or a Rotate ----
# The appended page states its own boxes and rotation on both ways, with
# and without Ghostscript: A4 upright, its text where the request puts it.
inheriting_root_pdf "$work/folien.pdf" "/CropBox [0 0 460.8 345.6]"
inheriting_root_pdf "$work/gedreht.pdf" "/Rotate 90"
one_page="\"pageWidth\":595.28,\"pageHeight\":841.89,\"pages\":[{\"items\":[$(item 72 700 Bestaetigung Helvetica 12 0 0 0 false 80),$(item 72 80 Unterschrift Helvetica 12 0 0 0 false 80)]}]"
for source in folien gedreht; do
    expect_eq "$source: the source's page" "460.8 x 345.6 $([ $source = gedreht ] && echo 90 || echo 0)" \
        "$(pdfinfo "$work/$source.pdf" | sed -n 's/^Page size: *\([0-9.]* x [0-9.]*\).*/\1/p') $(pdfinfo "$work/$source.pdf" | sed -n 's/^Page rot: *//p')"
    for way in rewrite update pdfa pdfa-update; do
        name=$source-$way
        vars=(PATH="$work/leer" KAVELO_TEST_FAULT=)
        case $way in
            update) vars=(PATH="$work/leer" KAVELO_TEST_FAULT=append-rewrite) ;;
            pdfa) vars=(PATH="$PATH" KAVELO_TEST_FAULT=) ;;
            pdfa-update) vars=(PATH="$PATH" KAVELO_TEST_FAULT=append-rewrite) ;;
        esac
        invoke_env "${vars[@]}" -- "$(request "$work/$source.pdf" "$work/out/$name.pdf" ",$one_page")"
        result=$work/out/$name.pdf
        case $way in
            pdfa*) expect_eq "$name: message" "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
                   expect_eq "$name: Preflight" 0 "$("$preflight" "$result" >/dev/null 2>&1; echo $?)" ;;
            *) expect_eq "$name: message" "PDF wurde mit der Textseite zusammengefügt und als normales PDF gespeichert." "$(json_field "$out" message)" ;;
        esac
        expect_eq "$name: qpdf --check" 0 "$(qpdf --check "$result" >/dev/null 2>&1; echo $?)"
        boxes=$(pdfinfo -box -f 2 -l 2 "$result" | sed -n 's/^Page *2 \(size\|rot\|MediaBox\|CropBox\): *//p' | tr -s ' ' | paste -sd'|')
        expect_eq "$name: the appended page is A4, upright, not cropped" \
            "595.28 x 841.89 pts (A4)|0|0.00 0.00 595.28 841.89|0.00 0.00 595.28 841.89" "$boxes"
        expect_eq "$name: text" "Folie|Bestaetigung|Unterschrift" "$(text_lines "$result" | paste -sd'|')"
        # Rendered at 72 dpi: "Bestaetigung" at row 842 - 700, "Unterschrift"
        # at row 842 - 80, both from column 72; nothing cut away.
        rm -f "$work"/bild-*.pgm
        pdftoppm -q -f 2 -l 2 -r 72 -gray "$result" "$work/bild"
        image=$(ls "$work"/bild-*.pgm)
        # pdftoppm rounds each side up to whole pixels: 596 x 842.
        expect_eq "$name: rendered page size" "P5 596 842" "$(head -c 20 "$image" | tr '\n' ' ' | awk '{ print $1, $2, $3 }')"
        for row in 142 762; do
            dark=$($pgm_region "$image" 72 $((row - 10)) 150 $((row + 1)))
            expect_eq "$name: text drawn near row $row" yes "$([ "$dark" -gt 15 ] && echo yes || echo "no ($dark)")"
        done
    done
done

expect_eq "no temporary files in the output folder" "" "$(ls -A "$work/out" | grep '^\.' || true)"
expect_eq "no temporary files in the temporary folder" "" "$(ls -A "$work/tmp")"
finish
