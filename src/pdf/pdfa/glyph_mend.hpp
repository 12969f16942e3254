// The no-break space (code 160) and the soft hyphen (code 173) of text shown
// with a font that the PDF does not embed. Ghostscript embeds a substitute
// for such a font and writes its encoding as WinAnsiEncoding, whose glyphs
// for 160 and 173 a PDF/A-1b validator does not find in the substitute; the
// glyphs that WinAnsiEncoding draws for them are the space (32) and the
// hyphen (45), so writing those codes instead keeps the page as it looks.
#pragma once

#include <string>
#include <vector>

class QPDF;

namespace kavelo::pdf {

struct GlyphMendReport {
    // How many codes 160 and 173 became 32 and 45.
    long long replaced_codes = 0;
    // What could not be mended, one German phrase each ("Seite 2: Schrift
    // Symbol, Zeichencode 160"), each at most once.
    std::vector<std::string> unmended;
};

// In the content of every page, of the form XObjects it draws and of its
// annotations' appearances: every string shown with a simple font (Type1,
// MMType1, TrueType) without an embedded font program whose encoding is
// WinAnsiEncoding gets 32 for 160 and 45 for 173. Where the font's widths or
// the word spacing in force would move the following glyphs, a TJ adjustment
// after the code keeps them where they were. The codes 160 and 173 shown with
// such a font in any other encoding, and content that cannot be read while
// such fonts are in its resources, are reported as not mended.
GlyphMendReport mend_unembedded_winansi_codes(QPDF& document);

}  // namespace kavelo::pdf
