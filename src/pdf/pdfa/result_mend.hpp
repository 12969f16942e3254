// Mends what Ghostscript's PDF/A-1b output gets wrong in Type 3 fonts, without
// changing what a reader shows:
// - the widths: Ghostscript rounds a font's /Widths (95.65 becomes 95.7) but
//   keeps each glyph's own width in its d0 or d1 operator, which PDF/A
//   requires to agree; each width becomes the glyph's own again (the width
//   the source gave it);
// - /BaseEncoding in a Type 3 font's encoding (Ghostscript adds it to some),
//   which validators refuse: a Type 3 font draws only the glyphs its
//   /CharProcs hold, so the base names that lead to one of them become
//   /Differences entries and the entry goes.
#pragma once

#include <filesystem>

#include "lib/result.hpp"

class QPDF;

namespace kavelo::pdf {

// Mends the document; true when something changed.
bool mend_converted_pdfa(QPDF& document);

// Whether the document says it is PDF/A-1b: the XMP metadata of its catalog
// names part 1 and conformance B. Ghostscript writes it only while it keeps
// to PDF/A; an output it wrote as an ordinary PDF lacks it.
bool identifies_as_pdfa_1b(QPDF& document);

// Mends the converted file in place; it is written anew (as PDF/A-1 requires:
// no object streams, a classic cross-reference table, an end-of-line before
// every "endstream") only when something changed. Fails with a German
// sentence when the file does not identify as PDF/A-1b.
Status mend_converted_pdfa_file(const std::filesystem::path& file);

}  // namespace kavelo::pdf
