// The codes shown with a font that the PDF does not embed. Ghostscript embeds
// a substitute for such a font and gives it an encoding of its own; a
// PDF/A-1b validator then misses the glyphs of the no-break space (code 160)
// and the soft hyphen (code 173) when they stand for the space and the hyphen,
// and every code that the font's encoding leaves without a glyph (.notdef).
// The glyphs that are drawn for the first two are the space (32) and the
// hyphen (45), so writing those codes instead keeps the page as it looks.
#pragma once

#include <string>
#include <vector>

class QPDF;

namespace kavelo::pdf {

struct GlyphMendReport {
    // The codes 160 and 173 that could not be mended, and content that could
    // not be read while such fonts were in its resources: one German phrase
    // each ("Seite 2: Schrift Symbol, Zeichencode 160"), each at most once.
    std::vector<std::string> unmended;
    // Other codes that the font's encoding leaves without a glyph, in the
    // same form.
    std::vector<std::string> without_glyph;
};

// In the content of every page, and of everything it draws (form XObjects,
// tiling patterns, the glyph procedures of Type 3 fonts) and of its
// annotations' appearances: every string shown with a simple font (Type1,
// MMType1, TrueType) without an embedded font program is judged code by code
// by the glyph name that the font's encoding gives it (fonts chosen with Tf
// and through a graphics state's /Font). A no-break space or soft hyphen
// (160 or 173 drawing the space or hyphen, or a glyph named nbspace,
// sfthyphen, uni00A0 or uni00AD) becomes 32 or 45 where those draw the space
// and the hyphen; where the font's widths or the word spacing in force would
// move the following glyphs, a TJ adjustment after the code keeps them where
// they were. Codes that draw other glyphs (the minus sign that groff puts at
// 173) stay as they are. The walk keeps a list of what is still to be read
// instead of following forms by recursion, so that no depth of nesting can
// exhaust the stack.
GlyphMendReport mend_unembedded_font_codes(QPDF& document);

}  // namespace kavelo::pdf
