// Letter-case rules: ASCII-only comparison and full Unicode case mapping.
#pragma once

#include <string>
#include <string_view>

namespace kavelo {

// Equal when the texts have the same length and match byte for byte after
// A-Z have been mapped to a-z; no other character is folded.
bool ascii_equal_ignore_case(std::string_view a, std::string_view b);

// The text with A-Z mapped to a-z and every other byte kept: two texts are
// ascii_equal_ignore_case exactly when their ascii_lowercase forms are equal.
std::string ascii_lowercase(std::string_view text);

// Full Unicode upper-casing (language-neutral), e.g. "ß" becomes "SS".
std::string unicode_upper(std::string_view text);

// Full Unicode lower-casing (language-neutral).
std::string unicode_lower(std::string_view text);

}  // namespace kavelo
