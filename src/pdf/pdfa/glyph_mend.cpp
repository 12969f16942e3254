#include "pdf/pdfa/glyph_mend.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "pdf/pdf_source.hpp"

namespace kavelo::pdf {

namespace {

using Token = QPDFTokenizer::Token;

constexpr unsigned char no_break_space = 160;
constexpr unsigned char soft_hyphen = 173;
constexpr unsigned char space = 32;
constexpr unsigned char hyphen = 45;

// The glyph names under which WinAnsiEncoding draws the four codes.
std::string winansi_glyph(int code) {
    switch (code) {
        case space:
        case no_break_space:
            return "/space";
        case hyphen:
        case soft_hyphen:
            return "/hyphen";
        default:
            return {};
    }
}

// What a font means for the codes 160 and 173.
struct FontFacts {
    // A simple font without an embedded font program: Ghostscript embeds a
    // substitute for it.
    bool substituted = false;
    // Whether 160 (173) draws the glyph that 32 (45) draws, so that it can be
    // written as 32 (45).
    bool mends_no_break_space = false;
    bool mends_soft_hyphen = false;
    // The width of 32 minus the width of 160 (of 45 minus 173), in thousandths
    // of the font size.
    double no_break_space_shift = 0;
    double soft_hyphen_shift = 0;
    std::string name;
};

bool has_font_program(QPDFObjectHandle font) {
    QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
    if (!descriptor.isDictionary()) return false;
    return descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3");
}

// The glyph name of a code under the font's encoding when the encoding is
// WinAnsiEncoding, or one based on it with Differences; empty otherwise.
std::string glyph_name(QPDFObjectHandle font, int code) {
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    if (encoding.isNameAndEquals("/WinAnsiEncoding")) return winansi_glyph(code);
    if (!encoding.isDictionary() || !encoding.getKey("/BaseEncoding").isNameAndEquals("/WinAnsiEncoding")) return {};
    std::string name = winansi_glyph(code);
    QPDFObjectHandle differences = encoding.getKey("/Differences");
    if (!differences.isArray()) return name;
    long long next = -1;
    for (QPDFObjectHandle item : differences.aitems()) {
        if (item.isInteger()) {
            next = item.getIntValue();
        } else if (item.isName() && next >= 0) {
            if (next == code) name = item.getName();
            ++next;
        }
    }
    return name;
}

double glyph_width(QPDFObjectHandle font, int code) {
    QPDFObjectHandle widths = font.getKey("/Widths");
    QPDFObjectHandle first = font.getKey("/FirstChar");
    if (widths.isArray() && first.isInteger()) {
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

FontFacts font_facts(QPDFObjectHandle font) {
    FontFacts facts;
    if (!font.isDictionary()) return facts;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    const bool simple = subtype.isNameAndEquals("/Type1") || subtype.isNameAndEquals("/MMType1") ||
                        subtype.isNameAndEquals("/TrueType");
    if (!simple || has_font_program(font)) return facts;
    facts.substituted = true;
    QPDFObjectHandle base = font.getKey("/BaseFont");
    facts.name = base.isName() ? base.getName().substr(1) : std::string("ohne Namen");
    // Without widths, the standard metrics give the space and the hyphen
    // that WinAnsiEncoding draws for 160 and 173 their own widths.
    const bool has_widths = font.getKey("/Widths").isArray();
    const std::string space_name = glyph_name(font, space);
    const std::string hyphen_name = glyph_name(font, hyphen);
    const std::string nbsp_name = glyph_name(font, no_break_space);
    const std::string shy_name = glyph_name(font, soft_hyphen);
    facts.mends_no_break_space = space_name == "/space" &&
                                 (nbsp_name == "/space" || nbsp_name == "/nbspace" || nbsp_name == "/uni00A0");
    facts.mends_soft_hyphen =
        hyphen_name == "/hyphen" && (shy_name == "/hyphen" || shy_name == "/sfthyphen" || shy_name == "/uni00AD");
    if (has_widths) {
        facts.no_break_space_shift = glyph_width(font, space) - glyph_width(font, no_break_space);
        facts.soft_hyphen_shift = glyph_width(font, hyphen) - glyph_width(font, soft_hyphen);
    }
    return facts;
}

// The part of the text state that the mend needs; q and Q save and restore it.
struct TextState {
    QPDFObjectHandle font;
    double size = 0;
    double word_spacing = 0;
};

// A string cut after every mended code that needs an adjustment: each piece
// is followed by its TJ number (0 for the last, or when none is needed).
struct Piece {
    std::string text;
    double adjustment = 0;
};

// A TJ number with at most four decimals, in the C locale's form.
std::string number_text(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    std::string result(text, written.ptr);
    while (result.find('.') != std::string::npos && (result.back() == '0' || result.back() == '.')) result.pop_back();
    return result == "-0" || result.empty() ? "0" : result;
}

std::string string_text(const std::string& bytes) { return QPDFObjectHandle::newString(bytes).unparse(); }

// Whether content can show the codes 160 or 173 at all: as bytes, as octal
// escapes of a literal string, or in a hexadecimal string. Inline image data
// may hold the bytes too; such content is then read in full.
bool may_hold_codes(std::string_view content) {
    const auto is_code = [](unsigned value) { return value == no_break_space || value == soft_hyphen; };
    const auto hex_value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (is_code(static_cast<unsigned char>(c))) return true;
        if (c == '\\' && content.compare(i + 1, 3, "240") == 0) return true;
        if (c == '\\' && content.compare(i + 1, 3, "255") == 0) return true;
        if (c != '<') continue;
        if (i + 1 < content.size() && content[i + 1] == '<') {
            ++i;
            continue;
        }
        int high = -1;
        for (++i; i < content.size() && content[i] != '>'; ++i) {
            const int digit = hex_value(content[i]);
            if (digit < 0) continue;  // white space
            if (high < 0) {
                high = digit;
            } else {
                if (is_code(static_cast<unsigned>(high * 16 + digit))) return true;
                high = -1;
            }
        }
    }
    return false;
}

bool stream_may_hold_codes(QPDFObjectHandle stream) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return may_hold_codes(std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
}

class Mender;

// Rewrites one content stream (a page's or a form XObject's).
class CodeFilter : public QPDFObjectHandle::TokenFilter {
public:
    CodeFilter(Mender& mender, QPDFObjectHandle resources, TextState state, std::string place)
        : mender_(mender), resources_(std::move(resources)), state_(std::move(state)), place_(std::move(place)) {}

    void handleToken(const Token& token) override {
        pending_.push_back(token);
        if (token.getType() == QPDFTokenizer::tt_word) {
            handle_operator(token.getValue());
            pending_.clear();
        }
    }

    void handleEOF() override {
        for (const Token& token : pending_) writeToken(token);
        pending_.clear();
    }

    bool changed() const { return changed_; }

private:
    void handle_operator(const std::string& op);
    void pass_through() {
        for (const Token& token : pending_) writeToken(token);
    }
    // The operands (tokens other than white space and comments) before the
    // operator.
    std::vector<const Token*> operands() const {
        std::vector<const Token*> found;
        for (std::size_t i = 0; i + 1 < pending_.size(); ++i) {
            const auto type = pending_[i].getType();
            if (type != QPDFTokenizer::tt_space && type != QPDFTokenizer::tt_comment) found.push_back(&pending_[i]);
        }
        return found;
    }
    static bool is_number(const Token* token) {
        return token->getType() == QPDFTokenizer::tt_integer || token->getType() == QPDFTokenizer::tt_real;
    }
    // Read without regard to the locale (a German one writes a decimal comma).
    static double number(const Token* token) {
        const std::string& text = token->getValue();
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    // The string mended for the font in force; false when nothing changed.
    bool mend(const std::string& bytes, std::vector<Piece>& pieces, bool& needs_adjustment);
    void show_string(const std::string& prefix);

    Mender& mender_;
    QPDFObjectHandle resources_;
    TextState state_;
    std::vector<TextState> saved_;
    std::string place_;
    std::vector<Token> pending_;
    bool changed_ = false;
};

class Mender {
public:
    explicit Mender(QPDF& document) : document_(document) {}

    GlyphMendReport run() {
        int number = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document_).getAllPages()) {
            ++number;
            const std::string place = "Seite " + std::to_string(number);
            if (page.getObjectHandle().hasKey("/Contents")) mend_page(page, place);
            QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
            if (!annotations.isArray()) continue;
            for (QPDFObjectHandle annotation : annotations.aitems()) {
                if (!annotation.isDictionary()) continue;
                QPDFObjectHandle appearance = annotation.getKey("/AP");
                if (!appearance.isDictionary()) continue;
                QPDFObjectHandle normal = appearance.getKey("/N");
                if (normal.isStream()) {
                    mend_form(normal, TextState{}, QPDFObjectHandle::newDictionary(), place);
                } else if (normal.isDictionary()) {
                    for (auto [state, stream] : normal.ditems()) {
                        if (stream.isStream()) mend_form(stream, TextState{}, QPDFObjectHandle::newDictionary(), place);
                    }
                }
            }
        }
        return std::move(report_);
    }

    void mend_page(QPDFPageObjectHelper& page, const std::string& place) {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        try {
            if (!page_may_hold_codes(page, resources)) return;
        } catch (const std::exception&) {
            // Unreadable data: the filter below meets it again.
        }
        std::string buffer;
        Pl_String output("mended page", nullptr, buffer);
        CodeFilter filter(*this, resources, TextState{}, place);
        try {
            page.filterContents(&filter, &output);
        } catch (const std::exception&) {
            unreadable(resources, place);
            return;
        }
        if (filter.changed()) {
            page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&document_, buffer));
        }
    }

    // Whether the page's content or a form XObject it can draw may show the
    // codes in a font without a program of its own (the only fonts that are
    // mended); when none can, the page need not be read token by token. The
    // fonts are looked at first: the content is decoded only when one of
    // them is such a font.
    bool page_may_hold_codes(QPDFPageObjectHelper& page, QPDFObjectHandle resources) {
        std::vector<QPDFObjectHandle> forms = reachable_forms(resources);
        const auto names_substituted_font = [](QPDFObjectHandle holder) {
            QPDFObjectHandle fonts = holder.isDictionary() ? holder.getKey("/Font") : QPDFObjectHandle::newNull();
            if (!fonts.isDictionary()) return false;
            for (auto [name, font] : fonts.ditems()) {
                if (font_facts(font).substituted) return true;
            }
            return false;
        };
        bool substituted = names_substituted_font(resources);
        for (std::size_t i = 0; i < forms.size() && !substituted; ++i) {
            substituted = names_substituted_font(forms[i].getDict().getKey("/Resources"));
        }
        if (!substituted) return false;
        for (QPDFObjectHandle stream : page.getPageContents()) {
            if (stream.isStream() && stream_may_hold_codes(stream)) return true;
        }
        for (const QPDFObjectHandle& form : forms) {
            if (stream_may_hold_codes(form)) return true;
        }
        return false;
    }

    // The form XObjects the resources name, and those that these name in
    // turn, each once.
    static std::vector<QPDFObjectHandle> reachable_forms(QPDFObjectHandle resources) {
        std::vector<QPDFObjectHandle> forms;
        std::set<std::uint64_t> seen;
        std::vector<QPDFObjectHandle> pending{resources};
        while (!pending.empty()) {
            QPDFObjectHandle holder = pending.back();
            pending.pop_back();
            QPDFObjectHandle objects = holder.isDictionary() ? holder.getKey("/XObject") : QPDFObjectHandle::newNull();
            if (!objects.isDictionary()) continue;
            for (auto [name, object] : objects.ditems()) {
                if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
                if (!seen.insert(object_key(object.getObjGen())).second) continue;
                forms.push_back(object);
                pending.push_back(object.getDict().getKey("/Resources"));
            }
        }
        return forms;
    }

    // A form XObject, once, with the text state it is first drawn in and the
    // resources of its caller when it has none of its own.
    void mend_form(QPDFObjectHandle form, const TextState& state, QPDFObjectHandle caller_resources,
                   const std::string& place) {
        if (!form.isStream() || !visited_.insert(object_key(form.getObjGen())).second) return;
        QPDFObjectHandle resources = form.getDict().getKey("/Resources");
        if (!resources.isDictionary()) resources = caller_resources;
        std::string buffer;
        Pl_String output("mended form", nullptr, buffer);
        CodeFilter filter(*this, resources, state, place);
        try {
            form.filterAsContents(&filter, &output);
        } catch (const std::exception&) {
            unreadable(resources, place);
            return;
        }
        if (filter.changed()) form.replaceStreamData(buffer, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }

    void replaced(long long count) { report_.replaced_codes += count; }

    void not_mended(const std::string& place, const std::string& font, int code) {
        add(place + ": Schrift " + font + ", Zeichencode " + std::to_string(code));
    }

private:
    void add(const std::string& entry) {
        if (reported_.insert(entry).second) report_.unmended.push_back(entry);
    }

    // Content that cannot be read can still show the two codes with a
    // substituted font; whether it does is unknown.
    void unreadable(QPDFObjectHandle resources, const std::string& place) {
        QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
        if (!fonts.isDictionary()) return;
        for (auto [name, font] : fonts.ditems()) {
            if (font_facts(font).substituted) {
                add(place + ": Inhalt nicht lesbar");
                return;
            }
        }
    }

    QPDF& document_;
    std::set<std::uint64_t> visited_;
    std::set<std::string> reported_;
    GlyphMendReport report_;
};

bool CodeFilter::mend(const std::string& bytes, std::vector<Piece>& pieces, bool& needs_adjustment) {
    const FontFacts facts = font_facts(state_.font);
    if (!facts.substituted) return false;
    pieces.assign(1, Piece{});
    long long count = 0;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        double adjustment = 0;
        if (code == no_break_space && facts.mends_no_break_space) {
            pieces.back().text += static_cast<char>(space);
            // The word spacing applies to code 32 but not to 160.
            adjustment = facts.no_break_space_shift;
            if (state_.size != 0) adjustment += 1000 * state_.word_spacing / state_.size;
            ++count;
        } else if (code == soft_hyphen && facts.mends_soft_hyphen) {
            pieces.back().text += static_cast<char>(hyphen);
            adjustment = facts.soft_hyphen_shift;
            ++count;
        } else {
            if (code == no_break_space || code == soft_hyphen) mender_.not_mended(place_, facts.name, code);
            pieces.back().text += c;
            continue;
        }
        if (std::fabs(adjustment) > 1e-6) {
            pieces.back().adjustment = adjustment;
            pieces.emplace_back();
            needs_adjustment = true;
        }
    }
    if (count == 0) return false;
    mender_.replaced(count);
    changed_ = true;
    return true;
}

void CodeFilter::show_string(const std::string& prefix) {
    std::vector<const Token*> args = operands();
    if (args.empty() || args.back()->getType() != QPDFTokenizer::tt_string) {
        pass_through();
        return;
    }
    std::vector<Piece> pieces;
    bool needs_adjustment = false;
    if (!mend(args.back()->getValue(), pieces, needs_adjustment)) {
        pass_through();
        return;
    }
    if (!needs_adjustment) {
        // The same operator with the mended string.
        for (const Token& token : pending_) {
            if (&token == args.back()) {
                write(string_text(pieces.front().text));
            } else {
                writeToken(token);
            }
        }
        return;
    }
    // An array with adjustments: T* (and the spacing of ") first, as ' and "
    // do before they show.
    write(prefix);
    write("[");
    for (const Piece& piece : pieces) {
        write(string_text(piece.text));
        if (piece.adjustment != 0) write(" " + number_text(piece.adjustment) + " ");
    }
    write("] TJ");
}

void CodeFilter::handle_operator(const std::string& op) {
    if (op == "q") {
        saved_.push_back(state_);
    } else if (op == "Q") {
        if (!saved_.empty()) {
            state_ = saved_.back();
            saved_.pop_back();
        }
    } else if (op == "Tf") {
        std::vector<const Token*> args = operands();
        if (args.size() >= 2 && args[args.size() - 2]->getType() == QPDFTokenizer::tt_name && is_number(args.back())) {
            QPDFObjectHandle fonts = resources_.isDictionary() ? resources_.getKey("/Font") : QPDFObjectHandle::newNull();
            state_.font = fonts.isDictionary() ? fonts.getKey(args[args.size() - 2]->getValue())
                                               : QPDFObjectHandle::newNull();
            state_.size = number(args.back());
        }
    } else if (op == "Tw") {
        std::vector<const Token*> args = operands();
        if (!args.empty() && is_number(args.back())) state_.word_spacing = number(args.back());
    } else if (op == "Tj") {
        show_string("");
        return;
    } else if (op == "'") {
        show_string("T* ");
        return;
    } else if (op == "\"") {
        std::vector<const Token*> args = operands();
        if (args.size() >= 3 && is_number(args[args.size() - 3]) && is_number(args[args.size() - 2])) {
            state_.word_spacing = number(args[args.size() - 3]);
            show_string(args[args.size() - 3]->getRawValue() + " Tw " + args[args.size() - 2]->getRawValue() +
                        " Tc T* ");
            return;
        }
    } else if (op == "TJ") {
        bool any = false;
        std::vector<std::string> texts;
        for (std::size_t i = 0; i + 1 < pending_.size(); ++i) {
            const Token& token = pending_[i];
            std::vector<Piece> pieces;
            bool needs_adjustment = false;
            if (token.getType() != QPDFTokenizer::tt_string || !mend(token.getValue(), pieces, needs_adjustment)) {
                texts.emplace_back();
                continue;
            }
            any = true;
            std::string text;
            for (const Piece& piece : pieces) {
                text += string_text(piece.text);
                if (piece.adjustment != 0) text += " " + number_text(piece.adjustment) + " ";
            }
            texts.push_back(std::move(text));
        }
        if (any) {
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                if (i < texts.size() && !texts[i].empty()) {
                    write(texts[i]);
                } else {
                    writeToken(pending_[i]);
                }
            }
            return;
        }
    } else if (op == "Do") {
        std::vector<const Token*> args = operands();
        if (!args.empty() && args.back()->getType() == QPDFTokenizer::tt_name && resources_.isDictionary()) {
            QPDFObjectHandle objects = resources_.getKey("/XObject");
            if (objects.isDictionary()) {
                QPDFObjectHandle object = objects.getKey(args.back()->getValue());
                if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
                    mender_.mend_form(object, state_, resources_, place_);
                }
            }
        }
    }
    pass_through();
}

}  // namespace

GlyphMendReport mend_unembedded_winansi_codes(QPDF& document) { return Mender(document).run(); }

}  // namespace kavelo::pdf
