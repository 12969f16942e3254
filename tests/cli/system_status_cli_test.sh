#!/bin/bash
# get_system_status through kavelo-invoke: with Debian's gs, and without any.
set -euo pipefail
KAVELO_INVOKE=$1
source "$(dirname "$0")/assert.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data
unset KAVELO_GHOSTSCRIPT

invoke get_system_status
expect_eq "get_system_status exit code" 0 "$code"
version=$(gs --version)
expect_eq "found on the search path" "{\"pdfAStatus\":\"Ghostscript gefunden: v$version (gs)\"}" "$out"

out=$(PATH="$work/leer" "$KAVELO_INVOKE" get_system_status)
expect_eq "not found" '{"pdfAStatus":"Ghostscript nicht gefunden - PDF/A-1b-Konvertierung ist erst nach der Installation verfügbar."}' "$out"

out=$(PATH="$work/leer" KAVELO_GHOSTSCRIPT=/usr/bin/gs "$KAVELO_INVOKE" get_system_status)
expect_eq "KAVELO_GHOSTSCRIPT" "{\"pdfAStatus\":\"Ghostscript gefunden: v$version (/usr/bin/gs)\"}" "$out"

finish
