/*
 * Trims UTF-8 text by decoding one code point at a time, forwards from the start and then
 * backwards from the end, and returns a view into the caller's bytes without copying them.
 */
#include "lib/whitespace.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kavelo {

bool is_unicode_whitespace(char32_t code_point) {
    return u_hasBinaryProperty(static_cast<UChar32>(code_point), UCHAR_WHITE_SPACE);
}

std::string_view trim(std::string_view text) {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(data, next, length, c);
        // A malformed sequence decodes to a negative value and counts as text, so trimming stops
        // there.
        if (c < 0 || !is_unicode_whitespace(static_cast<char32_t>(c))) break;
        begin = next;
    }
    int32_t end = length;
    // Bounded by begin, so text that is blank throughout gives an empty view.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(data, begin, previous, c);
        if (c < 0 || !is_unicode_whitespace(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

}  // namespace kavelo
