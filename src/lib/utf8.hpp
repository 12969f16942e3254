// UTF-8 checks and repairs shared by every part of the back end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavelo {

bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8; every maximal invalid subsequence becomes U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// The longest beginning of a valid UTF-8 text that is at most max_bytes long
// and ends at a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

// Calls visit(code_point) for each character of a valid UTF-8 text;
// invalid sequences are passed as U+FFFD.
template <class Visit>
void for_each_code_point(std::string_view text, Visit&& visit);

// Appends the UTF-8 form of one code point.
void append_code_point(std::string& out, char32_t code_point);

}  // namespace kavelo

#include "lib/utf8_inl.hpp"
