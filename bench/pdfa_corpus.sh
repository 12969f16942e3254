# Sourced by the PDF/A-1b benchmarks: builds the corpus of real PDFs (at
# least 400 pages) in the folder $corpus and fills $files and $pages: the
# manual pages of the machine set by groff and Ghostscript, every third
# drawn again by cairo (pdftocairo), the pdfTeX manuals that Debian installs
# (when present), and the fixtures of tests/tools/pdfa-fixtures (ReportLab
# with photos and a transparent page, img2pdf, LibreOffice, Ghostscript,
# qpdf). Needs $fixtures (the fixture script).
files=()
pages=0
corpus_add() {
    local count
    count=$(pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p')
    [ -n "$count" ] || return 0
    files+=("$1")
    pages=$((pages + count))
}
for name in verweise gedreht ligaturen umlaute-truetype type3-pdf12 transparenz handbuch-cairo; do
    "$fixtures" "$name" "$corpus/$name.pdf" 2>/dev/null && corpus_add "$corpus/$name.pdf"
done
for manual in /usr/share/doc/libtasn1-doc/libtasn1.pdf /usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf; do
    [ -f "$manual" ] && corpus_add "$manual"
done
number=0
while read -r page; do
    number=$((number + 1))
    out=$corpus/man-$number.pdf
    zcat "$page" | groff -man -Tps 2>/dev/null | gs -q -dSAFER -sDEVICE=pdfwrite -o "$out" - 2>/dev/null || continue
    # Every third one drawn again by cairo.
    if [ $((number % 3)) -eq 0 ]; then
        pdftocairo -pdf "$out" "$out.cairo" 2>/dev/null && mv "$out.cairo" "$out"
    fi
    corpus_add "$out"
    [ "$pages" -ge 440 ] && break
done < <(find /usr/share/man/man1 -name '*.1.gz' -size +12k -size -40k -printf '%s %p\n' | sort -rn | cut -d' ' -f2-)
