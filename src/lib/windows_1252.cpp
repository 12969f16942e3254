/*
 * Encodes UTF-8 text as Windows-1252, one output byte per code point. Codes that equal their byte
 * are copied directly; the others are searched in a table for the bytes 0x80-0x9F, which is filled
 * through iconv once, on the first call.
 */
#include "lib/windows_1252.hpp"

#include <iconv.h>

#include <array>
#include <cstring>

#include "lib/utf8.hpp"

namespace kavelo {

namespace {

// The code page's upper control range, looked up once through iconv.
class UpperRangeTable {
public:
    UpperRangeTable() {
        iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
        // Without a converter the table stays all zero, and every character outside the direct
        // ranges becomes "?".
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
            char in = static_cast<char>(byte);
            char out[8] = {};
            char* in_ptr = &in;
            char* out_ptr = out;
            size_t in_left = 1;
            size_t out_left = sizeof out;
            // Returns the converter to its initial state, so a failed byte cannot affect the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) continue;
            if (sizeof out - out_left != 4) continue;
            uint32_t code_point = 0;
            std::memcpy(&code_point, out, 4);
            // Slots of unassigned bytes stay 0, a value that is never looked up, so U+0081 ends as
            // "?"; the euro sign U+20AC sits in slot 0 and gives 0x80.
            if (code_point >= 0x100) code_points_[byte - 0x80] = static_cast<char32_t>(code_point);
        }
        iconv_close(cd);
    }

    char encode(char32_t code_point) const {
        for (std::size_t i = 0; i < code_points_.size(); ++i) {
            if (code_points_[i] == code_point) return static_cast<char>(0x80 + i);
        }
        return '?';
    }

private:
    std::array<char32_t, 32> code_points_{};
};

}  // namespace

std::string encode_windows_1252(std::string_view utf8_text) {
    static const UpperRangeTable table;
    std::string out;
    out.reserve(utf8_text.size());
    for_each_code_point(utf8_text, [&](char32_t c) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
        } else {
            out += table.encode(c);
        }
    });
    return out;
}

}  // namespace kavelo
