#!/bin/bash
# make_scans.sh FOLDER [PAGES]: the slowest real files for the PDF/A-1b
# conversion, as an office's scanner makes them: PAGES (default 500) A4
# pages at 300 dpi through img2pdf, once as colour JPEG (passed through by
# Ghostscript) and once as greyscale PNG (decoded and compressed anew). The
# page picture is Ghostscript's manual page set by groff.
# Needs groff-base, ghostscript, poppler-utils, img2pdf and man pages.
set -euo pipefail
folder=${1:?Aufruf: make_scans.sh ORDNER [SEITEN]}
pages=${2:-500}
mkdir -p "$folder"
cd "$folder"
man -Tps gs > page.ps
ps2pdf page.ps page.pdf
pdftoppm -r 300 -jpeg -f 1 -l 1 page.pdf colour
pdftoppm -r 300 -gray -png -f 1 -l 1 page.pdf grey
for kind in colour-1.jpg grey-1.png; do
  images=()
  for _ in $(seq "$pages"); do images+=("$kind"); done
  img2pdf "${images[@]}" -o "scan-${kind%%-*}-$pages.pdf"
done
rm -f page.ps page.pdf colour-1.jpg grey-1.png
ls -l "$folder"/scan-*.pdf
