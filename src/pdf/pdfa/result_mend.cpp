/*
 * Checks that a finished PDF declares itself PDF/A-1b and then brings its Type 3 fonts into line:
 * /BaseEncoding goes, and /Widths takes the widths that the glyph procedures state.
 * mend_converted_pdfa_file drives this: it opens the file, checks the metadata, mends the fonts in
 * memory, writes a second file and puts that in place of the first. For each font
 * remove_base_encoding must run before mend_widths, which finds glyph names through /Differences
 * alone. Both report whether they changed anything, and without a change nothing is written.
 */
#include "pdf/pdfa/result_mend.hpp"

#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "pdf/pdfa/font_encoding.hpp"
#include "pdf/pdfa/pdfa_writer.hpp"
#include "platform/file_replace.hpp"

namespace fs = std::filesystem;

namespace kavelo::pdf {

namespace {

// The width that a glyph procedure gives itself: the first operand of its
// d0 or d1 operator (which must come first), as written.
std::optional<std::string> glyph_procedure_width(QPDFObjectHandle procedure) {
    if (!procedure.isStream()) return std::nullopt;
    // Throws when the stream's filters cannot be decoded; mend_converted_pdfa_file turns that into
    // its error.
    const std::shared_ptr<Buffer> data = procedure.getStreamData(qpdf_dl_generalized);
    const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    const auto input = std::make_shared<BufferInputSource>("glyph", content);
    std::optional<std::string> first;
    // d1 takes six operands, so the operator is at latest the seventh token, comments aside; the
    // bound keeps a long procedure without it from being read through.
    for (int count = 0; count < 16; ++count) {
        // With true, a malformed token comes back as a bad token instead of an exception, and the
        // last branch then gives no width.
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "glyph", true);
        const auto type = token.getType();
        if (type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) {
            // Only the first number counts: "750 0 0 0 700 680 d1" gives "750".
            if (!first) first = token.getValue();
        } else if (type == QPDFTokenizer::tt_word) {
            if (token.getValue() == "d0" || token.getValue() == "d1") return first;
            return std::nullopt;
        } else if (type != QPDFTokenizer::tt_space && type != QPDFTokenizer::tt_comment) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool mend_widths(QPDFObjectHandle font) {
    QPDFObjectHandle widths = font.getKey("/Widths");
    QPDFObjectHandle first = font.getKey("/FirstChar");
    QPDFObjectHandle procedures = font.getKey("/CharProcs");
    if (!widths.isArray() || !first.isInteger() || !procedures.isDictionary()) return false;
    bool changed = false;
    for (const auto& [code, name] : encoding_differences(font.getKey("/Encoding"))) {
        // /Widths starts at /FirstChar: with /FirstChar 65, code 66 has index 1. Codes outside the
        // array or without a glyph procedure are passed over.
        const long long index = code - first.getIntValue();
        if (index < 0 || index >= widths.getArrayNItems() || !procedures.hasKey(name)) continue;
        const auto own = glyph_procedure_width(procedures.getKey(name));
        if (!own) continue;
        QPDFObjectHandle width = widths.getArrayItem(static_cast<int>(index));
        // Validators compare the two as single-precision numbers.
        const float wanted = std::strtof(own->c_str(), nullptr);
        // The comparison is by value, so an entry 750 stays as it is when the procedure says
        // 750.0.
        if (width.isNumber() && static_cast<float>(width.getNumericValue()) == wanted) continue;
        // A real keeps the procedure's own text, so 487.53 is not rounded on the way; text without
        // a point becomes an integer.
        QPDFObjectHandle replacement = own->find('.') == std::string::npos
                                           ? QPDFObjectHandle::newInteger(std::strtoll(own->c_str(), nullptr, 10))
                                           : QPDFObjectHandle::newReal(*own);
        widths.setArrayItem(static_cast<int>(index), replacement);
        changed = true;
    }
    return changed;
}

bool remove_base_encoding(QPDFObjectHandle font) {
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (!encoding.isDictionary() || !encoding.hasKey("/BaseEncoding")) return false;
    QPDFObjectHandle procedures = font.getKey("/CharProcs");
    if (const GlyphNames* base = named_encoding(encoding.getKey("/BaseEncoding")); base && procedures.isDictionary()) {
        // Codes that only the base encoding leads to a glyph procedure keep it.
        const std::map<int, std::string> named = encoding_differences(encoding);
        // The new array is put into the encoding while still empty; entries refers to the same
        // array, so the names appended below appear there too.
        QPDFObjectHandle entries = encoding.getKey("/Differences");
        if (!entries.isArray()) {
            entries = QPDFObjectHandle::newArray();
            encoding.replaceKey("/Differences", entries);
        }
        for (int code = 0; code < 256; ++code) {
            const std::string name = "/" + std::string((*base)[static_cast<std::size_t>(code)]);
            // Names already in /Differences take precedence over the base encoding. Appending such
            // a code again would override them, as the later entry wins.
            if (named.count(code) != 0 || name == "/.notdef" || !procedures.hasKey(name)) continue;
            // Each name gets its own code in front, since the codes need not be consecutive: a
            // base name A at 65 with a procedure /A adds 65 /A.
            entries.appendItem(QPDFObjectHandle::newInteger(code));
            entries.appendItem(QPDFObjectHandle::newName(name));
        }
    }
    // An unknown base encoding, or a font without glyph procedures, loses the key with no names
    // carried over.
    encoding.removeKey("/BaseEncoding");
    return true;
}

// The value of an XMP property written as an attribute (pdfaid:part='1') or
// as an element (<pdfaid:part>1</pdfaid:part>).
std::string xmp_value(const std::string& xmp, const std::string& property) {
    // An occurrence followed by neither a quoted value nor '>' is passed over and the search goes
    // on, for instance when the property is only the start of a longer name.
    for (auto at = xmp.find(property); at != std::string::npos; at = xmp.find(property, at + 1)) {
        std::size_t value = at + property.size();
        while (value < xmp.size() && xmp[value] == ' ') ++value;
        if (value < xmp.size() && xmp[value] == '=') {
            ++value;
            while (value < xmp.size() && xmp[value] == ' ') ++value;
            if (value >= xmp.size() || (xmp[value] != '\'' && xmp[value] != '"')) continue;
            const auto end = xmp.find(xmp[value], value + 1);
            if (end != std::string::npos) return xmp.substr(value + 1, end - value - 1);
        } else if (value < xmp.size() && xmp[value] == '>') {
            const auto end = xmp.find('<', value + 1);
            if (end != std::string::npos) return xmp.substr(value + 1, end - value - 1);
        }
    }
    // Empty means not found, which matches neither value that identifies_as_pdfa_1b asks for.
    return {};
}

}  // namespace

bool identifies_as_pdfa_1b(QPDF& document) {
    QPDFObjectHandle metadata = document.getRoot().getKey("/Metadata");
    if (!metadata.isStream()) return false;
    const std::shared_ptr<Buffer> data = metadata.getStreamData(qpdf_dl_generalized);
    const std::string xmp(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    // Both values must match exactly, so a conformance of "b" or "A" is refused.
    return xmp_value(xmp, "pdfaid:part") == "1" && xmp_value(xmp, "pdfaid:conformance") == "B";
}

bool mend_converted_pdfa(QPDF& document) {
    bool changed = false;
    // This goes through the document's indirect objects, so a font is mended once, however many
    // pages use it.
    for (QPDFObjectHandle object : document.getAllObjects()) {
        if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font") ||
            !object.getKey("/Subtype").isNameAndEquals("/Type3")) {
            continue;
        }
        // Base names folded into /Differences first: their widths are mended too.
        changed = remove_base_encoding(object) || changed;
        // The call stands left of ||, so it runs even when changed is already true; the other way
        // round, it would be skipped after the first change.
        changed = mend_widths(object) || changed;
    }
    return changed;
}

Status mend_converted_pdfa_file(const fs::path& file) {
    const std::string failure = "PDF/A-1b-Konvertierung konnte die Schriften des Ergebnisses nicht berichtigen: ";
    // A second file is needed because qpdf reads objects and streams from the source while it
    // writes; writing over the source would destroy what is still to be read.
    const fs::path mended = fs::path(file).concat(".berichtigt");
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(file.c_str());
        if (!identifies_as_pdfa_1b(document)) {
            return fail("Ghostscript hat statt PDF/A-1b ein gewöhnliches PDF geschrieben.");
        }
        // Success without a change leaves the file untouched.
        if (!mend_converted_pdfa(document)) return {};
        write_pdfa_file(document, mended);
    } catch (const std::exception& error) {
        std::error_code ignored;
        // The error_code form does not throw, so a failed removal cannot displace the error being
        // reported.
        fs::remove(mended, ignored);
        return fail(failure + error.what());
    }
    // This stands after the try block so that the document is destroyed, and its hold on the
    // source file released, before the file is replaced.
    if (auto moved = platform::replace_file(mended, file); !moved) {
        std::error_code ignored;
        fs::remove(mended, ignored);
        return fail(failure + moved.error().message);
    }
    return {};
}

}  // namespace kavelo::pdf
