// What a font program in the Compact Font Format (a PDF's Type1C font file)
// draws, apart from the order in which its glyphs are stored. Ghostscript
// embeds the same font, with the same glyphs, in another order from one run
// to the next; such programs draw alike for every PDF viewer, since a simple
// font reaches its glyphs by name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kavelo::pdf {

// What a name-keyed CFF program draws: a text that is equal for two
// programs exactly when they hold the same font names, the same top and
// private dictionaries (apart from the positions of their parts and the
// font's bounding box), the same subroutines in the same order, the same
// built-in encoding (code to glyph name) and the same glyph names with the
// same charstrings; and the font's bounding box, which Ghostscript writes
// around the glyphs that a run used (none: [0 0 0 0]).
struct CffIdentity {
    std::string text;
    std::array<double, 4> bounding_box{};
};

// None for a CID-keyed program (its glyphs are reached by number), a program
// with more than one font, and anything that cannot be read as CFF.
std::optional<CffIdentity> cff_identity(std::string_view program);

}  // namespace kavelo::pdf
