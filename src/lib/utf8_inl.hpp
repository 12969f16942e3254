/*
 * Decodes UTF-8 with ICU and hands each code point to the visitor in text order.
 */
#pragma once

#include <unicode/utf8.h>

namespace kavelo {

template <class Visit>
void for_each_code_point(std::string_view text, Visit&& visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for an invalid sequence, which must be replaced before
        // the unsigned cast.
        visit(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c));
    }
}

}  // namespace kavelo
