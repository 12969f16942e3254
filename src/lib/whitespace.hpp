// Trimming by the Unicode White_Space property (25 code points), never by isspace.
#pragma once

#include <string_view>

namespace kavelo {

bool is_unicode_whitespace(char32_t code_point);

// The text without leading and trailing White_Space characters.
std::string_view trim(std::string_view text);

// True when the text is empty or consists of White_Space characters only.
inline bool is_blank(std::string_view text) { return trim(text).empty(); }

}  // namespace kavelo
