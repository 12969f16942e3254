/*
 * Works out from a simple font's dictionary alone which glyph each code draws and how wide it is.
 * glyph_names ties the parts together: it picks a base table through named_encoding or
 * built_in_encoding, copies it, then lays the names from encoding_differences over the copy. A
 * null table pointer means that the encoding cannot be told, and glyph_names turns it into an
 * empty result. No state is kept between calls.
 */
#include "pdf/pdfa/font_encoding.hpp"

#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>


namespace kavelo::pdf {

namespace {

// The font's own encoding, for a font program that Ghostscript substitutes.
const GlyphNames* built_in_encoding(QPDFObjectHandle font) {
    const std::string name = font_name(font);
    // TrueType names may carry a style after a comma ("Symbol,Bold").
    const std::string family = name.substr(0, name.find(','));
    // The names are tested before the flag, since these two fonts are usually flagged symbolic and
    // would otherwise end in the null below.
    if (family == "Symbol") return &symbol_encoding;
    if (family == "ZapfDingbats") return &dingbats_encoding;
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (descriptor.isDictionary()) {
        QPDFObjectHandle flags = descriptor.getKey("/Flags");
        constexpr long long symbolic = 1 << 2;
        if (flags.isInteger() && (flags.getIntValue() & symbolic) != 0) return nullptr;
    }
    return &standard_encoding;
}

}  // namespace

const GlyphNames* named_encoding(QPDFObjectHandle name) {
    if (name.isNameAndEquals("/WinAnsiEncoding")) return &win_ansi_encoding;
    if (name.isNameAndEquals("/MacRomanEncoding")) return &mac_roman_encoding;
    if (name.isNameAndEquals("/StandardEncoding")) return &standard_encoding;
    return nullptr;
}

std::map<int, std::string> encoding_differences(QPDFObjectHandle encoding) {
    std::map<int, std::string> names;
    QPDFObjectHandle entries = encoding.isDictionary() ? encoding.getKey("/Differences") : QPDFObjectHandle::newNull();
    if (!entries.isArray()) return names;
    // Stays negative until the first number, so names that stand before any number are dropped.
    long long next = -1;
    for (QPDFObjectHandle item : entries.aitems()) {
        if (item.isInteger()) {
            next = item.getIntValue();
        } else if (item.isName() && next >= 0) {
            // [65 /A /B 200 /Euro] gives 65 /A, 66 /B and 200 /Euro. Names past 255 are dropped,
            // which keeps each key a valid index into the array of glyph_names.
            if (next < 256) names[static_cast<int>(next)] = item.getName();
            ++next;
        }
    }
    return names;
}

bool is_substituted_font(QPDFObjectHandle font) {
    if (!font.isDictionary()) return false;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    const bool simple = subtype.isNameAndEquals("/Type1") || subtype.isNameAndEquals("/MMType1") ||
                        subtype.isNameAndEquals("/TrueType");
    if (!simple) return false;
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    // Without a descriptor there is no place for an embedded program.
    if (!descriptor.isDictionary()) return true;
    return !(descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3"));
}

std::string font_name(QPDFObjectHandle font) {
    QPDFObjectHandle base = font.isDictionary() ? font.getKey("/BaseFont") : QPDFObjectHandle::newNull();
    if (!base.isName() || base.getName().size() < 2) return "ohne Namen";
    std::string name = base.getName().substr(1);
    // "ABCDEF+Arial" has its plus at index 6 and becomes "Arial"; a bare "ABCDEF+" is kept whole
    // rather than left empty.
    if (name.size() > 7 && name[6] == '+') name.erase(0, 7);
    return name;
}

std::optional<std::array<std::string, 256>> glyph_names(QPDFObjectHandle font) {
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    const GlyphNames* base = nullptr;
    if (encoding.isName()) {
        base = named_encoding(encoding);
    } else if (encoding.isDictionary() && encoding.hasKey("/BaseEncoding")) {
        base = named_encoding(encoding.getKey("/BaseEncoding"));
    } else {
        // Reached without an /Encoding and by a dictionary that has only /Differences; an unknown
        // encoding name does not come here but ends in the empty result.
        base = built_in_encoding(font);
    }
    if (base == nullptr) return std::nullopt;
    std::array<std::string, 256> names;
    for (std::size_t code = 0; code < names.size(); ++code) names[code] = std::string((*base)[code]);
    for (const auto& [code, name] : encoding_differences(encoding)) names[static_cast<std::size_t>(code)] = name.substr(1);
    return names;
}

double glyph_width(QPDFObjectHandle font, int code) {
    QPDFObjectHandle widths = font.getKey("/Widths");
    QPDFObjectHandle first = font.getKey("/FirstChar");
    if (widths.isArray() && first.isInteger()) {
        // With /FirstChar 32, code 65 reads entry 33. Codes before /FirstChar or past the array,
        // and entries that are no number, fall through to /MissingWidth.
        const long long index = code - first.getIntValue();
        if (index >= 0 && index < widths.getArrayNItems()) {
            QPDFObjectHandle width = widths.getArrayItem(static_cast<int>(index));
            if (width.isNumber()) return width.getNumericValue();
        }
    }
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (descriptor.isDictionary() && descriptor.getKey("/MissingWidth").isNumber()) {
        return descriptor.getKey("/MissingWidth").getNumericValue();
    }
    return 0;
}

}  // namespace kavelo::pdf
