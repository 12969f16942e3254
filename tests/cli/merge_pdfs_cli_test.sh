#!/bin/bash
# merge_pdfs through kavelo-invoke with PDFs of real producers (Ghostscript,
# qpdf's variants), checked with qpdf, poppler and PDFBox Preflight.
set -euo pipefail
KAVELO_INVOKE=$1
here=$(dirname "$0")
source "$here/assert.sh"
source "$here/pdf_fixtures.sh"
preflight=$(realpath "$here/../tools/pdfa-preflight")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data
# Ghostscript writes its dates in local time; Preflight wants an offset.
export TZ=Europe/Vienna
unset KAVELO_GHOSTSCRIPT

in=$work/in
mkdir -p "$in"
ps_pdf "$in/eins.pdf" "Eins A" "Eins B"
ps_pdf "$work/zwei-quelle.pdf" "Zwei A"
objstm_pdf "$work/zwei-quelle.pdf" "$in/zwei.pdf"
ps_pdf "$work/drei-quelle.pdf" "Drei A"
aes_pdf "$work/drei-quelle.pdf" "$in/drei.pdf"
ps_pdf "$work/vier-quelle.pdf" "Vier A"
damaged_pdf "$work/vier-quelle.pdf" "$in/VIER.PDF"
echo "kein PDF" >"$in/notiz.txt"
echo "kein PDF" >"$in/falsch.pdf"
qpdf --check "$in/VIER.PDF" >/dev/null 2>&1 && { echo "fixture not damaged" >&2; exit 1; }
[[ "$(qpdf --show-encryption "$in/drei.pdf")" == *AESv3* ]] || { echo "fixture not encrypted" >&2; exit 1; }

out=$work/out
mkdir -p "$out"

# The checks in their order; the first failure is the answer.
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\"],\"outputPath\":\"$out/x.pdf\"}"
expect_eq "one path" '"Mindestens zwei PDF-Dateien sind erforderlich."' "$out"
invoke merge_pdfs "{\"paths\":[\"$in/fehlt.pdf\",\"$in/notiz.txt\"],\"outputPath\":\"$work/out/x.pdf\"}"
expect_eq "first missing path decides" "\"PDF wurde nicht gefunden: $in/fehlt.pdf\"" "$out"
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\",\"$in\"],\"outputPath\":\"$work/out/x.pdf\"}"
expect_eq "a folder" "\"Der Pfad ist keine Datei: $in\"" "$out"
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\",\"$in/notiz.txt\"],\"outputPath\":\"$work/out/x.pdf\"}"
expect_eq "not a pdf" '"Es sind nur PDF-Dateien zulässig."' "$out"
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\",\"$in/zwei.pdf\"],\"outputPath\":\"/\"}"
expect_eq "no parent folder" '"Zielordner konnte nicht ermittelt werden."' "$out"
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\",\"$in/zwei.pdf\"],\"outputPath\":\"$work/fehlt/x.pdf\"}"
expect_eq "missing folder" '"Der ausgewählte Ordner existiert nicht."' "$out"
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\",\"$in/falsch.pdf\"],\"outputPath\":\"$work/out/x.pdf\"}"
expect_contains "unreadable input" "\"PDF konnte nicht gelesen werden ($in/falsch.pdf): " "$out"
expect_eq "nothing written after a read error" "" "$(ls -A "$work/out")"
invoke merge_pdfs "{\"paths\":\"$in/eins.pdf\",\"outputPath\":\"$work/out/x.pdf\"}"
expect_contains "paths as a string is an argument error" "paths" "$out"

# A read-only folder, seen by an unprivileged user.
mkdir -p "$work/nur-lesen"
chmod 555 "$work/nur-lesen" "$work"
chmod 755 "$work"
out=$(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent "$KAVELO_INVOKE" merge_pdfs \
    "{\"paths\":[\"$in/eins.pdf\",\"$in/zwei.pdf\"],\"outputPath\":\"$work/nur-lesen/x.pdf\"}" || true)
expect_eq "read-only folder: named, with the cause in German" \
    "\"Der Ordner ist nicht beschreibbar: $work/nur-lesen (keine Schreibberechtigung für diesen Ordner) – Technische Angabe: Permission denied (os error 13)\"" "$out"

# Every producer's variant in one merge, the same file twice, an output
# name without extension; converted to PDF/A-1b by the real Ghostscript.
invoke merge_pdfs "{\"paths\":[\"$in/eins.pdf\",\"$in/zwei.pdf\",\"$in/drei.pdf\",\"$in/VIER.PDF\",\"$in/eins.pdf\"],\"outputPath\":\"$work/out/Zusammenfassung\"}"
expect_eq "merge exit code" 0 "$code"
expect_eq "merge answer" "{\"filePath\":\"$work/out/Zusammenfassung.pdf\",\"fileName\":\"Zusammenfassung.pdf\",\"message\":\"PDFs wurden zusammengeführt und als PDF/A-1b gespeichert.\"}" "$out"
result=$work/out/Zusammenfassung.pdf
expect_eq "page count" 7 "$(page_count "$result")"
expect_eq "page order" "Eins A|Eins B|Zwei A|Drei A|Vier A|Eins A|Eins B" "$(text_lines "$result" | paste -sd'|')"
expect_eq "qpdf --check" 0 "$(qpdf --check "$result" >/dev/null 2>&1; echo $?)"
expect_eq "PDF/A-1b by Preflight" 0 "$("$preflight" "$result" >/dev/null 2>&1; echo $?)"
expect_eq "only the result is left" "Zusammenfassung.pdf" "$(ls -A "$work/out")"

# The plain merge, before any conversion: without Ghostscript on the path.
out=$(PATH="$work/leer" "$KAVELO_INVOKE" merge_pdfs "{\"paths\":[\"$in/zwei.pdf\",\"$in/drei.pdf\"],\"outputPath\":\"$work/out/plain.txt\"}")
expect_eq "without Ghostscript: message" "PDFs wurden zusammengeführt und als normales PDF gespeichert." "$(json_field "$out" message)"
expect_eq "without Ghostscript: warning" "PDF/A-1b konnte nicht erzeugt werden: PDF/A-1b-Konvertierung benötigt Ghostscript. Bitte Ghostscript installieren oder den Pfad über KAVELO_GHOSTSCRIPT setzen." "$(json_field "$out" warning)"
plain=$work/out/plain.pdf
expect_eq "plain: classic table, version 1.5" "%PDF-1.5" "$(head -c 8 "$plain")"
expect_eq "plain: no cross-reference stream" 0 "$(grep -ac '/XRef' "$plain" || true)"
expect_eq "plain: qpdf --check" 0 "$(qpdf --check "$plain" >/dev/null 2>&1; echo $?)"
expect_eq "plain: not encrypted" "File is not encrypted" "$(qpdf --show-encryption "$plain" | head -n 1)"
expect_eq "plain: page sizes" "595 x 842|595 x 842" "$(pdfinfo -f 1 -l 2 "$plain" | sed -n 's/^Page.*size: *\([0-9.]* x [0-9.]*\).*/\1/p' | paste -sd'|')"
expect_eq "plain: fonts" "Helvetica" "$(pdffonts "$plain" | awk 'NR > 2 { print $1 }' | sed 's/^[A-Z]*+//' | sort -u)"

finish
