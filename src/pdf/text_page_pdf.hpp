// The one-page text PDF: plain lines in Helvetica on an A4 page, written by
// the program itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.hpp"

namespace kavelo {

// Writes the whole file in one write, replacing an existing file. The error
// is "PDF konnte nicht erstellt werden: {}".
Status write_text_page_pdf(const std::filesystem::path& path, const std::vector<std::string>& lines);

// One WinAnsiEncoding (Windows-1252) byte per character, "?" where the code
// page has none.
std::string encode_winansi(std::string_view text);

// Two upper-case hexadecimal digits per byte, no separators.
std::string hex_upper(std::string_view bytes);

}  // namespace kavelo
