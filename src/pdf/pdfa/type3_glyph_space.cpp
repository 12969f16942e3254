/*
 * Walks the document's objects and rewrites Type 3 fonts whose glyph numbers are too large, in two
 * phases. The first only reads: it splits the glyph procedures at their d0 or d1 and finds the
 * largest number in the font, and a glyph it cannot split ends the work with the font untouched.
 * The second writes the matrix, boxes, widths, descriptor and glyph streams, all by the same power
 * of ten, so that the drawn size stays the same. One set of rewritten streams serves all fonts of
 * a call.
 */
#include "pdf/pdfa/type3_glyph_space.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

namespace kavelo::pdf {

namespace {

// A glyph procedure split after its d0 or d1: the operator's numbers, the
// operator, and the rest of the drawing.
struct GlyphStart {
    std::vector<double> numbers;
    std::string op;
    std::string rest;
};

std::optional<GlyphStart> glyph_start(QPDFObjectHandle procedure) {
    if (!procedure.isStream()) return std::nullopt;
    const std::shared_ptr<Buffer> data = procedure.getStreamData(qpdf_dl_generalized);
    const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    auto input = std::make_shared<BufferInputSource>("glyph", text);
    QPDFTokenizer tokenizer;
    GlyphStart start;
    // d1 needs seven tokens, six numbers and the operator; the bound ends the search early in a
    // stream that goes on with numbers.
    for (int tokens = 0; tokens < 16; ++tokens) {
        // With true, a malformed token comes back as a bad token instead of an exception and ends
        // in the default case.
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "glyph", true);
        switch (token.getType()) {
            case QPDFTokenizer::tt_integer:
            case QPDFTokenizer::tt_real: {
                double value = 0;
                const std::string& raw = token.getValue();
                std::from_chars(raw.data(), raw.data() + raw.size(), value);
                start.numbers.push_back(value);
                break;
            }
            case QPDFTokenizer::tt_word: {
                const std::string& word = token.getValue();
                if ((word == "d0" && start.numbers.size() == 2) || (word == "d1" && start.numbers.size() == 6)) {
                    start.op = word;
                    start.rest = text.substr(static_cast<std::size_t>(input->tell()));
                    return start;
                }
                return std::nullopt;
            }
            case QPDFTokenizer::tt_space:
            case QPDFTokenizer::tt_comment:
                break;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// A number for content and dictionaries: no exponent, at most six decimals.
std::string number_text(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    // Zeros are stripped only while there is a point: 95.650000 becomes 95.65, and 100.000000
    // becomes 100, not 1.
    std::string result(text, written.ptr);
    while (result.find('.') != std::string::npos && (result.back() == '0' || result.back() == '.')) result.pop_back();
    // -0.0000001 is written as -0.000000 and stripped to -0, which becomes a plain 0.
    return result == "-0" || result.empty() ? "0" : result;
}

double largest_magnitude(QPDFObjectHandle array) {
    double largest = 0;
    if (!array.isArray()) return largest;
    for (QPDFObjectHandle item : array.aitems()) {
        if (item.isNumber()) largest = std::max(largest, std::fabs(item.getNumericValue()));
    }
    return largest;
}

QPDFObjectHandle scaled_array(QPDFObjectHandle array, double factor) {
    // A new array, not a change in place: an array that another font also refers to keeps its
    // values for that font.
    QPDFObjectHandle scaled = QPDFObjectHandle::newArray();
    for (QPDFObjectHandle item : array.aitems()) {
        scaled.appendItem(item.isNumber() ? QPDFObjectHandle::newReal(number_text(item.getNumericValue() * factor))
                                          : item);
    }
    return scaled;
}

// Shrinks one font; false when it is left as it is.
bool shrink_font(QPDFObjectHandle font, std::set<QPDFObjGen>& done) {
    QPDFObjectHandle procedures = font.getKey("/CharProcs");
    QPDFObjectHandle matrix = font.getKey("/FontMatrix");
    if (!procedures.isDictionary() || !matrix.isArray() || matrix.getArrayNItems() != 6) return false;
    double extent = std::max(largest_magnitude(font.getKey("/FontBBox")), largest_magnitude(font.getKey("/Widths")));
    std::vector<std::pair<QPDFObjectHandle, GlyphStart>> glyphs;
    for (auto& [name, procedure] : procedures.ditems()) {
        auto start = glyph_start(procedure);
        if (!start) return false;
        for (const double number : start->numbers) extent = std::max(extent, std::fabs(number));
        glyphs.emplace_back(procedure, std::move(*start));
    }
    // This also catches an extent of 0, which has no logarithm, and a font that an earlier call
    // has already shrunk.
    if (extent <= largest_kept_glyph_unit) return false;
    // An extent of 1000 is 3.33 times the limit, so the factor is 10 and 100 remains; 3001 is just
    // over 10 times, so the factor is 100 and 30.01 remains.
    const double factor = std::pow(10.0, std::ceil(std::log10(extent / largest_kept_glyph_unit)));
    const double shrink = 1 / factor;

    QPDFObjectHandle grown = QPDFObjectHandle::newArray();
    // Only the first four numbers multiply glyph coordinates; the last two are an offset added
    // afterwards and keep their size. Nothing in the font has changed yet, so a bad item can still
    // end the work here.
    for (int i = 0; i < 6; ++i) {
        QPDFObjectHandle item = matrix.getArrayItem(i);
        if (!item.isNumber()) return false;
        grown.appendItem(QPDFObjectHandle::newReal(number_text(item.getNumericValue() * (i < 4 ? factor : 1))));
    }
    font.replaceKey("/FontMatrix", grown);
    for (const char* key : {"/FontBBox", "/Widths"}) {
        if (font.getKey(key).isArray()) font.replaceKey(key, scaled_array(font.getKey(key), shrink));
    }
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (descriptor.isDictionary()) {
        if (descriptor.getKey("/FontBBox").isArray()) {
            descriptor.replaceKey("/FontBBox", scaled_array(descriptor.getKey("/FontBBox"), shrink));
        }
        for (const char* key : {"/Ascent", "/Descent", "/CapHeight", "/XHeight", "/AvgWidth", "/MaxWidth",
                                "/MissingWidth", "/Leading"}) {
            QPDFObjectHandle value = descriptor.getKey(key);
            if (value.isNumber()) {
                descriptor.replaceKey(key, QPDFObjectHandle::newReal(number_text(value.getNumericValue() * shrink)));
            }
        }
    }
    for (auto& [procedure, start] : glyphs) {
        // A stream shared with a font handled earlier already holds shrunk content; a second pass
        // would shrink it again.
        if (procedure.isIndirect() && !done.insert(procedure.getObjGen()).second) continue;
        std::string content;
        for (const double number : start.numbers) content += number_text(number * shrink) + " ";
        // d0 or d1 has to stay the first operator, so the scaling follows it and its operands are
        // shrunk by hand: with a factor of 10, "750 0 d0" becomes "75 0 d0" and then "0.1 0 0 0.1
        // 0 0 cm".
        content += start.op + "\n" + number_text(shrink) + " 0 0 " + number_text(shrink) + " 0 0 cm\n" + start.rest;
        procedure.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
    return true;
}

}  // namespace

std::size_t shrink_large_type3_glyph_spaces(QPDF& document) {
    std::size_t changed = 0;
    std::set<QPDFObjGen> done;
    for (QPDFObjectHandle object : document.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Subtype").isNameAndEquals("/Type3")) continue;
        // Caught for each font, so that a damaged one does not keep the fonts after it from being
        // shrunk.
        try {
            if (shrink_font(object, done)) ++changed;
        } catch (const std::exception&) {
            // A glyph that cannot be read: the font stays as it is.
        }
    }
    return changed;
}

}  // namespace kavelo::pdf
