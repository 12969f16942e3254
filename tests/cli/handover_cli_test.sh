#!/bin/bash
# open_pdf_in_signature_app and open_pdf_in_cyberdoc through kavelo-invoke.
# There is no powershell.exe here; a stand-in is put first on the search path.
set -euo pipefail
KAVELO_INVOKE=$1
source "$(dirname "$0")/assert.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data TMPDIR=$work/tmp
mkdir -p "$work/tmp" "$work/bin"
printf '%%PDF-1.4\n' > "$work/Vollmacht.pdf"

invoke open_pdf_in_cyberdoc "{\"pdfPath\":\"$work/Vollmacht.pdf\"}"
expect_eq "no PowerShell" '"CYBERDOC_OPEN_FAILED: PowerShell konnte nicht gestartet werden: No such file or directory (os error 2)"' "$out"
expect_eq "rejection exit code" 1 "$code"

invoke open_pdf_in_signature_app "{\"pdfPath\":\"$work/Vollmacht.pdf\",\"integrationId\":7}"
expect_contains "integrationId must be text" 'Ungültiges Argument `integrationId`' "$out"

invoke open_pdf_in_signature_app "{\"pdfPath\":\"$work/fehlt.pdf\",\"integrationId\":\"andere\"}"
expect_eq "path is examined first" '"PDF_NOT_FOUND: Die PDF-Datei wurde nicht gefunden."' "$out"

invoke open_pdf_in_signature_app "{\"pdfPath\":\"$work/Vollmacht.pdf\",\"integrationId\":\"andere\"}"
expect_eq "other integration" '"SIGNATURE_APP_UNSUPPORTED: Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert."' "$out"

cat > "$work/bin/powershell.exe" <<'STANDIN'
#!/bin/sh
[ "$PDF_PATH" = "$EXPECTED_PDF" ] || { echo "PDF_PATH falsch: $PDF_PATH" >&2; exit 99; }
grep -q CYBERDOC_NOT_RUNNING "$5" || { echo "Skript falsch" >&2; exit 98; }
echo 'CYBERDOC_NOT_RUNNING' >&2
exit 20
STANDIN
chmod +x "$work/bin/powershell.exe"
out=$(PATH="$work/bin:$PATH" EXPECTED_PDF="$work/Vollmacht.pdf" "$KAVELO_INVOKE" open_pdf_in_signature_app "{\"pdfPath\":\" $work/Vollmacht.pdf \",\"integrationId\":null}" || true)
expect_eq "not running" '"CYBERDOC_NOT_RUNNING: CYBERDOC_NOT_RUNNING"' "$out"
expect_eq "no script left" "" "$(ls "$work/tmp")"

finish
