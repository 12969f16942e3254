// Type 3 fonts whose glyphs are drawn in a large glyph space (a thousand
// units to the em, as PostScript drivers and old Ghostscript versions write
// them). Ghostscript's PDF/A-1 output stores such a glyph at a hundred
// times its glyph units, clamps every number to PDF/A-1's limit of 32767
// and scales the glyph wrongly to make up for it: a square becomes too
// wide, a triangle too large, and the glyphs overlap. The same font in a
// glyph space a power of ten smaller, with a font matrix as much larger,
// draws the same glyphs and stays within the limit. C++17 (its source
// includes qpdf).
#pragma once

#include <cstddef>

class QPDF;

namespace kavelo::pdf {

// Glyph units (the largest coordinate of a font's bounding box, widths and
// glyph metrics) up to this stay within PDF/A-1's limit in Ghostscript's
// output.
inline constexpr double largest_kept_glyph_unit = 300;

// Shrinks the glyph space of every Type 3 font of the document whose glyphs
// reach beyond largest_kept_glyph_unit by the power of ten that brings them
// within it: the font matrix grows by that factor, the bounding box, the
// widths and each glyph's d0 or d1 operands shrink by it, and each glyph's
// drawing is scaled down by it after its d0 or d1. A font with a glyph that
// does not begin with d0 or d1, or that cannot be read, is left as it is.
// Answers how many fonts changed.
std::size_t shrink_large_type3_glyph_spaces(QPDF& document);

}  // namespace kavelo::pdf
