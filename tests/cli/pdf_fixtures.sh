# PDF fixtures made by real producers for the command-line tests.
# Source this file; the functions write into the paths they are given.

# ps_pdf OUT TEXT...: one A4 page per text, set by Ghostscript from PostScript.
ps_pdf() {
    local out=$1
    shift
    local ps
    ps=$(mktemp)
    {
        echo '%!PS'
        local text
        for text in "$@"; do
            printf '/Helvetica findfont 24 scalefont setfont 72 700 moveto (%s) show showpage\n' "$text"
        done
    } >"$ps"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sPAPERSIZE=a4 -o "$out" "$ps" >/dev/null
    rm -f "$ps"
}

# objstm_pdf IN OUT: the same document with object streams and a
# cross-reference stream, written by qpdf.
objstm_pdf() { qpdf --object-streams=generate "$1" "$2"; }

# aes_pdf IN OUT: encrypted with AES-256, empty user password.
aes_pdf() { qpdf --encrypt "" eigentuemer 256 -- "$1" "$2"; }

# damaged_pdf IN OUT: a comment line inserted after the header shifts every
# object, so that the cross-reference table is wrong and must be rebuilt.
damaged_pdf() {
    qpdf --object-streams=disable "$1" "$2.tmp"
    python3 - "$2.tmp" "$2" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
header_end = data.index(b'\n') + 1
open(sys.argv[2], 'wb').write(data[:header_end] + b'%' + b'x' * 40 + b'\n' + data[header_end:])
PY
    rm -f "$2.tmp"
}

# page_count PDF
page_count() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }

# text_lines PDF: the non-empty lines of the text, in order.
text_lines() { pdftotext -q "$1" - | grep -v '^[[:space:]]*$' | tr -d '\f'; }

# json_field JSON KEY: one string member of a JSON object.
json_field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1]).get(sys.argv[2], "<fehlt>"))' "$1" "$2"; }

# broken_tree_pdf IN OUT MODE: the same document whose page tree root names
# pages that cannot be read, edited in qpdf's QDF form and made consistent
# again by fix-qdf. MODE: wrong-generation (the second kid is "N 3 R" where
# only "N 0" exists), missing-object (the second kid names object 9999),
# kids-null (Kids is null, Count stays).
broken_tree_pdf() {
    qpdf --qdf --object-streams=disable "$1" "$2.qdf"
    python3 - "$2.qdf" "$2.edited" "$3" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
mode = sys.argv[3]
kids = re.search(rb'/Kids \[\n((?:\s*\d+ 0 R\n)+)\s*\]', data)
refs = re.findall(rb'(\d+) 0 R', kids.group(1))
if mode == 'kids-null':
    replacement = b'/Kids null'
else:
    second = refs[1] + (b' 3 R' if mode == 'wrong-generation' else b' 0 R')
    if mode == 'missing-object':
        second = b'9999 0 R'
    elif mode != 'wrong-generation':
        sys.exit('unknown mode ' + mode)
    refs = [r + b' 0 R' for r in refs]
    refs[1] = second
    replacement = b'/Kids [ ' + b' '.join(refs) + b' ]'
open(sys.argv[2], 'wb').write(data[:kids.start()] + replacement + data[kids.end():])
PY
    fix-qdf "$2.edited" >"$2"
    rm -f "$2.qdf" "$2.edited"
}

# is_picture PDF PAGE: "yes" when the page is drawn as one picture of the
# whole page at 300 dpi (an image at least 2000 pixels wide and high, as
# Ghostscript draws a page with transparency for PDF/A-1b), else "no".
is_picture() {
    pdfimages -list -f "$2" -l "$2" "$1" 2>/dev/null |
        awk 'NR > 2 && $4 >= 2000 && $5 >= 2000 { found = 1 } END { print found ? "yes" : "no" }'
}

# inheriting_root_pdf OUT ROOT_ENTRIES: a one-page PDF of a few hundred bytes,
# written object by object, whose page tree root carries the given entries
# (such as "/CropBox [0 0 460.8 345.6]" of a slide deck from an old
# Ghostscript, or "/Rotate 90"); its page inherits them and the MediaBox
# [0 0 460.8 345.6], and shows "Folie" in Helvetica.
inheriting_root_pdf() {
    python3 - "$1" "$2" <<'PY'
import sys
content = b'BT /F1 24 Tf 40 300 Td (Folie) Tj ET'
objects = [
    b'<< /Type /Catalog /Pages 2 0 R >>',
    b'<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 460.8 345.6] ' + sys.argv[2].encode() + b' >>',
    b'<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>',
    b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
    b'<< /Length %d >>\nstream\n' % len(content) + content + b'\nendstream',
]
pdf = b'%PDF-1.4\n'
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(pdf))
    pdf += b'%d 0 obj\n' % number + body + b'\nendobj\n'
xref = len(pdf)
pdf += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
pdf += b''.join(b'%010d 00000 n \n' % offset for offset in offsets)
pdf += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
open(sys.argv[1], 'wb').write(pdf)
PY
}

# pages_with_other_text A B PAGES: the pages (" 3 7") among 1..PAGES whose
# text (pdftotext) differs between the two PDFs.
pages_with_other_text() {
    local page differ=""
    for page in $(seq 1 "$3"); do
        [ "$(pdftotext -q -f "$page" -l "$page" "$1" -)" = "$(pdftotext -q -f "$page" -l "$page" "$2" -)" ] ||
            differ+=" $page"
    done
    echo "$differ"
}

# pages_with_other_look A B PAGES: the pages among 1..PAGES whose grey
# renderings at 40 dpi (pdftoppm) are not the same to the byte.
pages_with_other_look() {
    local folder page number differ=""
    folder=$(mktemp -d)
    pdftoppm -r 40 -gray "$1" "$folder/a"
    pdftoppm -r 40 -gray "$2" "$folder/b"
    for page in $(seq 1 "$3"); do
        number=$(printf "%0${#3}d" "$page")
        cmp -s "$folder/a-$number.pgm" "$folder/b-$number.pgm" || differ+=" $page"
    done
    rm -rf "$folder"
    echo "$differ"
}

# logging_ghostscript FILE LOG: a Ghostscript at FILE that adds a line to
# LOG for every conversion (not the version probe).
logging_ghostscript() {
    local real
    real=$(command -v gs)
    cat >"$1" <<SH
#!/bin/bash
[ "\$1" = --version ] || echo konvertiert >>"$2"
exec "$real" "\$@"
SH
    chmod +x "$1"
}

# expect_ranges_within_one_run_size SINGLE RANGES: the conversion in ranges
# is at most 1.2 times the size of the one run's.
expect_ranges_within_one_run_size() {
    local single_size ranges_size
    single_size=$(stat -c %s "$1")
    ranges_size=$(stat -c %s "$2")
    echo "one run: $single_size bytes, ranges: $ranges_size bytes"
    expect_eq "ranges at most 1.2 times the one run" "yes" \
        "$( [ $((ranges_size * 10)) -le $((single_size * 12)) ] && echo yes || echo "no: $ranges_size against $single_size")"
}
