/*
 * Changes and compares letter case in two separate ways. The ASCII functions work byte by byte
 * through ascii_lower, while the Unicode ones go from UTF-8 to ICU's UTF-16 string, map there and
 * convert back.
 */
#include "lib/letter_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kavelo {

namespace {

// The explicit range leaves the bytes of multi-byte characters alone and does not depend on the C
// locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::string ascii_lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = ascii_lower(c);
    return lower;
}

std::string unicode_upper(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    // The root locale keeps the result independent of the system language; Turkish rules would
    // turn "i" into a dotted capital.
    unicode.toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string unicode_lower(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string out;
    unicode.toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

}  // namespace kavelo
