// The text PDF: plain lines in Helvetica on A4 pages, written by the
// program itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace kavelo {

// Writes the whole file in one write, replacing an existing file. Lines
// wider than the space between the margins are wrapped (words kept whole, a
// word wider than a line broken), and lines that do not fit one page go on
// further pages (see text_page_layout.hpp); lines that fit one page give
// the one-page file of objects 1 to 5. The error is "PDF konnte nicht
// erstellt werden: {}".
Status write_text_page_pdf(const std::filesystem::path& path, const std::vector<std::string>& lines);

// The bytes of our own drawn text: one WinAnsiEncoding (Windows-1252) byte
// per character, "?" where the code page has none. The no-break space and the
// soft hyphen (often pasted from a word processor) are written as the space
// (32) and the hyphen (45): WinAnsiEncoding draws codes 160 and 173 with those
// same glyphs, but the substitute fonts that the PDF/A-1b conversion embeds
// lack the glyph names a validator looks up for 160 and 173.
std::string encode_winansi(std::string_view text);

// Two upper-case hexadecimal digits per byte, no separators.
std::string hex_upper(std::string_view bytes);

}  // namespace kavelo
