/*
 * Checks, repairs, cuts and writes UTF-8 with ICU's macros. The decoding loops share one pattern:
 * U8_NEXT moves the index past one character or one invalid sequence and reports the latter as a
 * negative code point.
 */
#include "lib/utf8.hpp"

#include <unicode/utf8.h>

namespace kavelo {

bool is_valid_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            // These three bytes are U+FFFD. One bad byte can thus grow to three, so the reserved
            // size is only a first estimate.
            out += "\xEF\xBF\xBD";
        } else {
            // Valid characters are copied as their original bytes, from start to where U8_NEXT
            // stopped.
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
        }
    }
    return out;
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    // text[end] is the first byte left out, and it exists because the text is longer than
    // max_bytes. For "aß" (61 C3 9F) and a limit of 2, 9F is a continuation byte, so end drops to
    // 1 and "a" remains.
    std::size_t end = max_bytes;
    // Step back over continuation bytes so that the cut falls before a lead byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void append_code_point(std::string& out, char32_t code_point) {
    uint8_t buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(code_point), error);
    // Surrogates and values above U+10FFFF have no UTF-8 form and are written as U+FFFD.
    if (error) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

}  // namespace kavelo
