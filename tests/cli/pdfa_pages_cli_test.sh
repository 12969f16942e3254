#!/bin/bash
# merge_pdfs and create_bank_signature_confirmation (both roads) through
# kavelo-invoke on a LibreOffice letter of three pages whose first page shows
# a logo with a soft mask, its pages sharing one resource dictionary that
# holds the logo (tests/tools/pdfa-fixtures brief-logo), and on the same
# letter written anew by cairo (poppler's pdftocairo), whose pages have
# resources of their own. The logo lies on empty paper: it becomes an opaque
# image and no page becomes a picture; every page keeps its text, the result
# is valid for Preflight and not larger than 1.5 times what Ghostscript makes
# of the same file after qpdf's own removal of unused page resources.
# Reads the fixtures that ctest makes once per run (fixtures.pdfa).
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"
tools=$(realpath "$here/../tools")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/tmp" "$work/leer"
export HOME=$work XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
# Ghostscript writes its dates in local time; Preflight wants an offset.
export TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT KAVELO_DEFAULT_RGB_ICC

in=$work/in
"$tools/pdfa-fixtures" brief-logo "$in/brief.pdf"
pdftocairo -pdf "$in/brief.pdf" "$in/cairo.pdf"
ps_pdf "$in/anlage.pdf" "Anlage zum Schreiben"

# The fixtures: three pages, the logo (with its soft mask) drawn on page 1
# only; LibreOffice's pages share one resource dictionary, cairo's do not.
expect_eq "pages of the letter" "3" "$(page_count "$in/brief.pdf")"
expect_eq "images of the letter" "1 image 1 smask " \
    "$(pdfimages -list "$in/brief.pdf" | awk 'NR > 2 { printf "%s %s ", $1, $3 }')"
# (the three pages and the page tree root name the same dictionary)
expect_eq "one resource dictionary for the three pages and their root" "4 1" \
    "$(qpdf --qdf --object-streams=disable "$in/brief.pdf" - | grep -a '^  /Resources [0-9]* 0 R$' |
        awk '{ seen[$2] = 1; n++ } END { printf "%d %d", n, length(seen) }')"
expect_eq "images of the cairo letter" "1 image 1 smask " \
    "$(pdfimages -list "$in/cairo.pdf" | awk 'NR > 2 { printf "%s %s ", $1, $3 }')"

# The copy that Ghostscript is handed looks like the file itself: a stand-in
# Ghostscript keeps it (its last argument) and fails, so the merged file stays
# plain beside it.
printf '#!/bin/bash\n[ "$1" = --version ] && { echo 10.00.0; exit 0; }\ncp "${@: -1}" "%s"\nexit 1\n' \
    "$work/tmp/prepared.pdf" >"$work/gs-keep"
chmod +x "$work/gs-keep"
for letter in brief cairo; do
    rm -f "$work/tmp/prepared.pdf"
    out=$(KAVELO_GHOSTSCRIPT="$work/gs-keep" "$KAVELO_INVOKE" merge_pdfs \
        "{\"paths\":[\"$in/$letter.pdf\",\"$in/anlage.pdf\"],\"outputPath\":\"$work/tmp/$letter-handed.pdf\"}")
    expect_eq "$letter: stand-in run" "PDFs wurden zusammengeführt und als normales PDF gespeichert." \
        "$(json_field "$out" message)"
    expect_eq "$letter: the prepared copy looks like the merged file" \
        "$(pdftoppm -r 60 -gray "$work/tmp/$letter-handed.pdf" | md5sum)" \
        "$(pdftoppm -r 60 -gray "$work/tmp/prepared.pdf" | md5sum)"
done

# page_text PDF PAGE: the non-empty lines of one page's text.
page_text() { pdftotext -q -f "$2" -l "$2" "$1" - | grep -v '^[[:space:]]*$' | tr -d '\f' || true; }

# images PDF: "page type width height" of every image of the file.
images() { pdfimages -list "$1" | awk 'NR > 2 { printf "%s %s %s %s ", $1, $3, $4, $5 }'; }

# reference_size PDF: the size of Ghostscript's result with Kavelo's
# arguments after qpdf's command line removed unused page resources.
reference_size() {
    local prepared=$work/tmp/reference-in.pdf result=$work/tmp/reference-out.pdf profile
    profile=$(find -L /usr/share/ghostscript -iname default_rgb.icc | head -n 1)
    qpdf --remove-unreferenced-resources=yes "$1" --pages . -- "$prepared"
    sed "s|@ICC@|$profile|" >"$work/tmp/def.ps" <<'PS'
%!
[/Title (PDF/A-1b)
/Creator (Kavelo via Ghostscript)
/DOCINFO pdfmark
/ICCProfile (@ICC@) def
[/_objdef {icc_PDFA} /type /stream /OBJ pdfmark
[{icc_PDFA} << /N 3 >> /PUT pdfmark
[{icc_PDFA} ICCProfile (r) file /PUT pdfmark
[/_objdef {OutputIntent_PDFA} /type /dict /OBJ pdfmark
[{OutputIntent_PDFA} <<
/Type /OutputIntent
/S /GTS_PDFA1
/DestOutputProfile {icc_PDFA}
/OutputConditionIdentifier (sRGB)
>> /PUT pdfmark
[{Catalog} << /OutputIntents [ {OutputIntent_PDFA} ] >> /PUT pdfmark
PS
    gs -q -dPDFA=1 -dBATCH -dNOPAUSE -dNOOUTERSAVE -sDEVICE=pdfwrite -sColorConversionStrategy=RGB \
        -sProcessColorModel=DeviceRGB -dEmbedAllFonts=true -dSubsetFonts=false -dDetectDuplicateImages=false \
        -dPassThroughJPEGImages=true -dPassThroughJPXImages=true -sUseOCR=Never -dPDFACompatibilityPolicy=1 \
        -dAutoRotatePages=/None -dNEWPDF=false -r300 --permit-file-read="$profile" -sOutputFile="$result" \
        "$work/tmp/def.ps" "$prepared" >/dev/null 2>"$work/tmp/gs.log" || cat "$work/tmp/gs.log" >&2
    stat -c %s "$result"
}

# check_result NAME RESULT PLAIN LAST_PAGE_LINE: the only image is the logo
# on page 1, without a soft mask (200 by 80 pixels as in the letter), pages
# 1 to 3 keep the letter's text, page 4 holds LAST_PAGE_LINE, Preflight
# accepts the file and its size is within 1.5 times the reference made from
# PLAIN (the same file before the conversion).
check_result() {
    local name=$1 result=$2 plain=$3 line=$4
    expect_eq "$name: four pages" "4" "$(page_count "$result")"
    expect_eq "$name: the only image is the opaque logo on page 1" "1 image 200 80 " "$(images "$result")"
    for page in 1 2 3; do
        expect_eq "$name: text of page $page" "$(page_text "$in/brief.pdf" $page)" "$(page_text "$result" $page)"
    done
    expect_contains "$name: text of the added page" "$line" "$(page_text "$result" 4)"
    expect_eq "$name: Preflight" "" "$("$tools/pdfa-preflight" "$result" 2>&1)"
    local size reference
    size=$(stat -c %s "$result")
    reference=$(reference_size "$plain")
    echo "$name: $size bytes, reference $reference bytes"
    checks=$((checks + 1))
    if [ $((size * 2)) -gt $((reference * 3)) ]; then
        failures=$((failures + 1))
        echo "FAIL $name: $size bytes, more than 1.5 times the $reference bytes of the reference" >&2
    fi
}

# ---- merge_pdfs ----
for letter in brief cairo; do
    request="{\"paths\":[\"$in/$letter.pdf\",\"$in/anlage.pdf\"],\"outputPath\":\"$work/out/$letter-akt.pdf\"}"
    invoke merge_pdfs "$request"
    expect_eq "$letter merged and converted" "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert." \
        "$(json_field "$out" message)"
    expect_eq "$letter: no warning" "<fehlt>" "$(json_field "$out" warning)"
    # The same merge without Ghostscript: the plain file the reference is made from.
    plain_request="{\"paths\":[\"$in/$letter.pdf\",\"$in/anlage.pdf\"],\"outputPath\":\"$work/tmp/$letter-plain.pdf\"}"
    out=$(env PATH="$work/leer" "$KAVELO_INVOKE" merge_pdfs "$plain_request")
    expect_eq "$letter merged without Ghostscript" "PDFs wurden zusammengeführt und als normales PDF gespeichert." \
        "$(json_field "$out" message)"
    check_result "merge $letter" "$work/out/$letter-akt.pdf" "$work/tmp/$letter-plain.pdf" "Anlage zum Schreiben"
done

# ---- create_bank_signature_confirmation, both roads ----
item='{"x":72,"y":700,"text":"Unterschrift bestätigt","font":"Helvetica","size":12,"color":[0,0,0],"underline":false,"width":200}'
positioned=",\"pages\":[{\"items\":[$item]}]"
footer=',"footerText":"Bitte unterschreiben Sie hier"'
for road in positioned footer; do
    form=${!road}
    invoke create_bank_signature_confirmation \
        "{\"form\":{\"pdfPath\":\"$in/brief.pdf\"$form},\"outputPath\":\"$work/out/bank-$road.pdf\"}"
    expect_eq "bank $road: converted" \
        "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert." "$(json_field "$out" message)"
    out=$(env PATH="$work/leer" "$KAVELO_INVOKE" create_bank_signature_confirmation \
        "{\"form\":{\"pdfPath\":\"$in/brief.pdf\"$form},\"outputPath\":\"$work/tmp/bank-$road-plain.pdf\"}")
    expect_eq "bank $road: plain without Ghostscript" \
        "PDF wurde mit der Textseite zusammengefügt und als normales PDF gespeichert." "$(json_field "$out" message)"
done
check_result "bank positioned" "$work/out/bank-positioned.pdf" "$work/tmp/bank-positioned-plain.pdf" \
    "Unterschrift bestätigt"
check_result "bank footer" "$work/out/bank-footer.pdf" "$work/tmp/bank-footer-plain.pdf" \
    "Bitte unterschreiben Sie hier"

finish
