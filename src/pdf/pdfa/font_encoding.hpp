// What the codes of a simple font (Type1, MMType1, TrueType) draw, as far as
// the PDF tells without the font program: the glyph name of every code under
// the font's encoding. Used for the fonts that the PDF does not embed, for
// which Ghostscript embeds a substitute that knows glyphs by name.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf/pdfa/base_encodings.hpp"

namespace kavelo::pdf {

// A simple font without an embedded font program.
bool is_substituted_font(QPDFObjectHandle font);

// The font's name without the subset prefix ("Helvetica" for /ABCDEF+Helvetica),
// or "ohne Namen".
std::string font_name(QPDFObjectHandle font);

// The glyphs of /WinAnsiEncoding, /MacRomanEncoding or /StandardEncoding;
// none for any other name.
const GlyphNames* named_encoding(QPDFObjectHandle name);

// The glyph names (with "/") that an encoding dictionary's /Differences
// give to codes 0 to 255; empty for anything else.
std::map<int, std::string> encoding_differences(QPDFObjectHandle encoding);

// The glyph name (without "/") of every code: the base encoding (the
// /Encoding name, a dictionary's /BaseEncoding, else the font's own:
// Symbol's and ZapfDingbats' built-in encodings, StandardEncoding for a font
// that is not symbolic) with the /Differences applied; ".notdef" where the
// encoding names no glyph. None when the base encoding is the built-in one
// of a symbolic font other than those two, which only its program knows.
std::optional<std::array<std::string, 256>> glyph_names(QPDFObjectHandle font);

// The width of a code in thousandths of the font size: from /Widths, else
// the descriptor's /MissingWidth, else 0.
double glyph_width(QPDFObjectHandle font, int code);

}  // namespace kavelo::pdf
