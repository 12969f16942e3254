#!/bin/bash
# make_seeds.sh OUT: writes the seed corpora of the fuzz targets into
# OUT/pdf (for the merge input and the bank source) and OUT/settings.
# Real producers (Ghostscript, qpdf) and small hand-made files.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../cli/pdf_fixtures.sh"
rm -rf "$out"
mkdir -p "$out/pdf" "$out/settings"
pdf=$out/pdf
settings=$out/settings

ps_pdf "$pdf/gs-two-pages.pdf" "Erste Seite" "Zweite Seite"
objstm_pdf "$pdf/gs-two-pages.pdf" "$pdf/object-streams.pdf"
aes_pdf "$pdf/gs-two-pages.pdf" "$pdf/aes.pdf"
damaged_pdf "$pdf/gs-two-pages.pdf" "$pdf/damaged-xref.pdf"
qpdf --linearize "$pdf/gs-two-pages.pdf" "$pdf/linearized.pdf"

# hand_pdf OUT OBJECT...: a classic PDF whose objects 1.. are the given
# bodies, catalog first, with a correct cross-reference table.
hand_pdf() {
    python3 - "$@" <<'PY'
import sys
out, bodies = sys.argv[1], sys.argv[2:]
data = b'%PDF-1.4\n'
offsets = []
for number, body in enumerate(bodies, 1):
    offsets.append(len(data))
    data += b'%d 0 obj\n%s\nendobj\n' % (number, body.encode('latin-1'))
xref = len(data)
data += b'xref\n0 %d\n0000000000 65535 f \n' % (len(bodies) + 1)
data += b''.join(b'%010d 00000 n \n' % o for o in offsets)
data += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(bodies) + 1, xref)
open(out, 'wb').write(data)
PY
}
content='<< /Length 44 >>
stream
BT /F1 12 Tf 72 720 Td (Seite) Tj ET
endstream'
font='<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>'
# Two levels of page tree, attributes inherited from the nodes.
hand_pdf "$pdf/inherited.pdf" '<< /Type /Catalog /Pages 2 0 R >>' \
    '<< /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> >>' \
    '<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 7 0 R] /Count 2 /Rotate 90 >>' \
    '<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>' "$font" "$content" \
    '<< /Type /Page /Parent 3 0 R /Contents 6 0 R /MediaBox [0 0 200 200] >>'
# Kids naming a missing object and an indirect Kids array.
hand_pdf "$pdf/missing-kid.pdf" '<< /Type /Catalog /Pages 2 0 R >>' \
    '<< /Type /Pages /Kids [3 0 R 99 0 R] /Count 2 >>' \
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>'
hand_pdf "$pdf/indirect-kids.pdf" '<< /Type /Catalog /Pages 2 0 R >>' \
    '<< /Type /Pages /Kids 4 0 R /Count 1 >>' \
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>' '[3 0 R]'
# A page tree node that lists itself.
hand_pdf "$pdf/cycle.pdf" '<< /Type /Catalog /Pages 2 0 R >>' \
    '<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 >>' \
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>'
# An incremental update that adds a page.
cp "$pdf/inherited.pdf" "$pdf/updated.pdf"
python3 - "$pdf/updated.pdf" <<'PY'
import sys, re
path = sys.argv[1]
data = open(path, 'rb').read()
prev = int(re.findall(rb'startxref\s+(\d+)', data)[-1])
add = {3: b'<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 7 0 R 8 0 R] /Count 3 >>',
       8: b'<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] >>'}
offsets = {}
for n, body in add.items():
    offsets[n] = len(data)
    data += b'%d 0 obj\n%s\nendobj\n' % (n, body)
xref = len(data)
data += b'xref\n3 1\n%010d 00000 n \n8 1\n%010d 00000 n \n' % (offsets[3], offsets[8])
data += b'trailer\n<< /Size 9 /Root 1 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n' % (prev, xref)
open(path, 'wb').write(data)
PY

# Settings files: what the program writes, the array form, odd members.
cp "$here/../cli/fixtures/new_settings.golden.json" "$settings/written.json"
printf '{}' >"$settings/empty-object.json"
printf '["","","","",[],false,false,[],{"pdfTextSignatureApp":"x","documentTextProfile":"y"}]' >"$settings/array.json"
cat >"$settings/odd.json" <<'JSON'
{"defaultSaveDir":"  ","notaries":[{"id":" ","titel":" Dr. ","vorname":"Ä","nachname":"Musterfrau"},["a","b","c","d"]],
 "notaryDefaultsRemoved":false,"coreNotariesSeeded":false,
 "relations":[{"id":"","name":"Ehemann","gender":"männlich"},{"id":"x","name":"EHEMANN","gender":"?"},["r","\u0007Tante","weiblich"]],
 "integrations":{"pdfTextSignatureApp":" cyberdocGenius "},"extra":1.5e3}
JSON
