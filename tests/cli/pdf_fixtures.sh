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
