// What a font program in the Compact Font Format (a PDF's Type1C font file)
// draws, apart from the order in which its glyphs are stored. Ghostscript
// embeds the same font, with the same glyphs, in another order from one run
// to the next; such programs draw alike for every PDF viewer, since a simple
// font reaches its glyphs by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavelo::pdf {

// A text that is equal for two name-keyed CFF programs exactly when they
// hold the same font names, the same top and private dictionaries (apart
// from the positions of their parts), the same subroutines in the same
// order, the same built-in encoding (code to glyph name) and the same glyph
// names with the same charstrings. None for a CID-keyed program (its glyphs
// are reached by number), a program with more than one font, and anything
// that cannot be read as CFF.
std::optional<std::string> cff_identity(std::string_view program);

}  // namespace kavelo::pdf
