#include "pdf/pdfa/glyph_mend.hpp"

#include <bitset>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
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
#include "pdf/pdfa/font_encoding.hpp"

namespace kavelo::pdf {

namespace {

using Token = QPDFTokenizer::Token;
using Codes = std::bitset<256>;

constexpr int no_break_space = 160;
constexpr int soft_hyphen = 173;
constexpr unsigned char space = 32;
constexpr unsigned char hyphen = 45;

bool is_space_glyph(const std::string& name) { return name == "space" || name == "nbspace" || name == "uni00A0"; }
bool is_hyphen_glyph(const std::string& name) { return name == "hyphen" || name == "sfthyphen" || name == "uni00AD"; }

// What a font means for the codes it shows.
struct FontFacts {
    // A simple font without an embedded font program: Ghostscript embeds a
    // substitute for it.
    bool substituted = false;
    std::string name;
    // Whether the glyph names of its codes are known.
    bool judged = false;
    // The codes that become 32 (45): they draw the space (hyphen) under a
    // name that the substitute lacks or that a validator does not accept at
    // that code.
    Codes to_space;
    Codes to_hyphen;
    // The codes that the encoding leaves without a glyph.
    Codes without_glyph;
    // The codes 160 and 173 that draw the space or hyphen but cannot be
    // written as 32 or 45 (those draw something else in this font), or any
    // 160 and 173 when the glyph names are not known.
    Codes unmendable;
    // The width of 32 (45) minus the width of the code, in thousandths of
    // the font size, for the codes that are mended.
    std::map<int, double> shift;
    // Every code that makes a string worth reading.
    Codes notable() const { return to_space | to_hyphen | without_glyph | unmendable; }
};

FontFacts judge_font(QPDFObjectHandle font) {
    FontFacts facts;
    if (!is_substituted_font(font)) return facts;
    facts.substituted = true;
    facts.name = font_name(font);
    const auto names = glyph_names(font);
    if (!names) {
        facts.unmendable.set(no_break_space);
        facts.unmendable.set(soft_hyphen);
        return facts;
    }
    facts.judged = true;
    const std::string family = facts.name.substr(0, facts.name.find(','));
    const bool symbolic = family == "Symbol" || family == "ZapfDingbats";
    const bool has_widths = font.getKey("/Widths").isArray();
    const bool space_at_32 = (*names)[space] == "space";
    const bool hyphen_at_45 = (*names)[hyphen] == "hyphen";
    for (int code = 0; code < 256; ++code) {
        const std::string& name = (*names)[code];
        const bool foreign_space = name == "nbspace" || name == "uni00A0";
        const bool foreign_hyphen = name == "sfthyphen" || name == "uni00AD";
        if ((code == no_break_space && is_space_glyph(name)) || foreign_space) {
            if (!space_at_32) {
                facts.unmendable.set(code);
                continue;
            }
            facts.to_space.set(code);
            if (has_widths) facts.shift[code] = glyph_width(font, space) - glyph_width(font, code);
        } else if ((code == soft_hyphen && is_hyphen_glyph(name)) || foreign_hyphen) {
            if (!hyphen_at_45) {
                facts.unmendable.set(code);
                continue;
            }
            facts.to_hyphen.set(code);
            if (has_widths) facts.shift[code] = glyph_width(font, hyphen) - glyph_width(font, code);
        } else if (name == ".notdef") {
            // In a text font, 160 and 173 without a glyph were meant as the
            // no-break space and the soft hyphen.
            if ((code == no_break_space || code == soft_hyphen) && !symbolic) {
                facts.unmendable.set(code);
            } else {
                facts.without_glyph.set(code);
            }
        }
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

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_delimiter_or_space(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0' || c == '(' || c == ')' ||
           c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%';
}

// Whether a string of the content can hold one of the codes: the literal and
// hexadecimal strings are read as strings (a "<" inside a literal string is
// no hexadecimal string), comments are passed over. Inline image data may
// look like anything, so content with an inline image counts as holding them.
bool may_hold_codes(std::string_view content, const Codes& codes) {
    const std::size_t size = content.size();
    std::size_t i = 0;
    while (i < size) {
        const char c = content[i];
        if (c == '%') {
            while (i < size && content[i] != '\n' && content[i] != '\r') ++i;
        } else if (c == '(') {
            int depth = 1;
            for (++i; i < size && depth > 0; ++i) {
                char b = content[i];
                if (b == '\\') {
                    if (++i >= size) break;
                    b = content[i];
                    if (b >= '0' && b <= '7') {
                        unsigned value = 0;
                        int digits = 0;
                        while (digits < 3 && i < size && content[i] >= '0' && content[i] <= '7') {
                            value = value * 8 + static_cast<unsigned>(content[i] - '0');
                            ++i;
                            ++digits;
                        }
                        --i;
                        if (codes.test(value & 0xFF)) return true;
                    } else {
                        static const std::string_view escaped = "nrtbf()\\";
                        static const char meaning[] = "\n\r\t\b\f()\\";
                        const auto at = escaped.find(b);
                        if (at != std::string_view::npos && codes.test(static_cast<unsigned char>(meaning[at]))) {
                            return true;
                        }
                    }
                    continue;
                }
                if (b == '(') ++depth;
                if (b == ')' && --depth == 0) break;
                if (codes.test(static_cast<unsigned char>(b))) return true;
            }
            ++i;
        } else if (c == '<' && i + 1 < size && content[i + 1] == '<') {
            i += 2;
        } else if (c == '<') {
            int high = -1;
            for (++i; i < size && content[i] != '>'; ++i) {
                const int digit = hex_value(content[i]);
                if (digit < 0) continue;  // white space
                if (high < 0) {
                    high = digit;
                } else {
                    if (codes.test(static_cast<unsigned>(high * 16 + digit))) return true;
                    high = -1;
                }
            }
            if (high >= 0 && codes.test(static_cast<unsigned>(high * 16))) return true;
            ++i;
        } else if (!is_delimiter_or_space(c)) {
            const std::size_t start = i;
            while (i < size && !is_delimiter_or_space(content[i])) ++i;
            if (content.substr(start, i - start) == "ID") return true;
        } else {
            ++i;
        }
    }
    return false;
}

bool stream_may_hold_codes(QPDFObjectHandle stream, const Codes& codes) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    return may_hold_codes(std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()), codes);
}

QPDFObjectHandle sub_dictionary(QPDFObjectHandle resources, const char* key) {
    return resources.isDictionary() ? resources.getKey(key) : QPDFObjectHandle::newNull();
}

// The font that a graphics state sets (/Font [font size]), with its size.
std::optional<std::pair<QPDFObjectHandle, double>> state_font(QPDFObjectHandle state) {
    if (!state.isDictionary()) return std::nullopt;
    QPDFObjectHandle entry = state.getKey("/Font");
    if (!entry.isArray() || entry.getArrayNItems() < 2) return std::nullopt;
    QPDFObjectHandle size = entry.getArrayItem(1);
    return std::make_pair(entry.getArrayItem(0), size.isNumber() ? size.getNumericValue() : 0.0);
}

// The font that Ghostscript substitutes for a font name that the resources
// lack.
QPDFObjectHandle unknown_font(const std::string& name) {
    QPDFObjectHandle font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    return font;
}

bool is_form(QPDFObjectHandle object) {
    return object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Form");
}

bool is_tiling_pattern(QPDFObjectHandle object) {
    return object.isStream() && object.getDict().getKey("/PatternType").isInteger() &&
           object.getDict().getKey("/PatternType").getIntValue() == 1;
}

bool is_type3(QPDFObjectHandle font) {
    return font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type3");
}

// Content with resources of its own, or those of what draws it: a form
// XObject, a tiling pattern, a glyph procedure of a Type 3 font, an
// appearance stream.
struct Drawn {
    QPDFObjectHandle stream;
    QPDFObjectHandle resources;
    TextState state;
    std::string place;
};

class Mender;

// Rewrites one content stream (a page's or one of Drawn).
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
    QPDFObjectHandle named(const char* category, const Token* token) const {
        if (token->getType() != QPDFTokenizer::tt_name) return QPDFObjectHandle::newNull();
        QPDFObjectHandle entries = sub_dictionary(resources_, category);
        return entries.isDictionary() ? entries.getKey(token->getValue()) : QPDFObjectHandle::newNull();
    }
    void set_font(QPDFObjectHandle font, double size);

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
    explicit Mender(QPDF& document) : document_(document) {
        QPDFObjectHandle form = document.getRoot().getKey("/AcroForm");
        if (form.isDictionary()) form_resources_ = form.getKey("/DR");
    }

    GlyphMendReport run() {
        int number = 0;
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document_).getAllPages()) {
            ++number;
            const std::string place = "Seite " + std::to_string(number);
            QPDFObjectHandle resources = page.getAttribute("/Resources", false);
            if (page.getObjectHandle().hasKey("/Contents")) mend_page(page, resources, place);
            QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
            if (!annotations.isArray()) continue;
            for (QPDFObjectHandle annotation : annotations.aitems()) {
                if (!annotation.isDictionary()) continue;
                QPDFObjectHandle appearance = annotation.getKey("/AP");
                if (!appearance.isDictionary()) continue;
                for (const char* kind : {"/N", "/R", "/D"}) {
                    QPDFObjectHandle entry = appearance.getKey(kind);
                    if (entry.isStream()) {
                        mend_appearance(entry, resources, place);
                    } else if (entry.isDictionary()) {
                        for (auto [state, stream] : entry.ditems()) {
                            if (stream.isStream()) mend_appearance(stream, resources, place);
                        }
                    }
                }
            }
        }
        return std::move(report_);
    }

    // What is drawn from the content being read: read after it, from a list,
    // never by recursion.
    void draw(QPDFObjectHandle stream, QPDFObjectHandle own_resources, QPDFObjectHandle caller_resources,
              const TextState& state, const std::string& place) {
        if (!stream.isStream() || !visited_.insert(object_key(stream.getObjGen())).second) return;
        pending_.push_back(Drawn{stream, own_resources.isDictionary() ? own_resources : caller_resources, state, place});
    }

    void draw_form(QPDFObjectHandle form, QPDFObjectHandle caller_resources, const TextState& state,
                   const std::string& place) {
        if (is_form(form)) draw(form, form.getDict().getKey("/Resources"), caller_resources, state, place);
    }

    void draw_pattern(QPDFObjectHandle pattern, QPDFObjectHandle caller_resources, const std::string& place) {
        if (is_tiling_pattern(pattern)) {
            draw(pattern, pattern.getDict().getKey("/Resources"), caller_resources, TextState{}, place);
        }
    }

    // The glyph procedures of a Type 3 font, once per font: the names in
    // them are those of the font's resources, else of the page's.
    void draw_glyphs(QPDFObjectHandle font, QPDFObjectHandle caller_resources, const std::string& place) {
        if (!is_type3(font) || (font.isIndirect() && !fonts_drawn_.insert(object_key(font.getObjGen())).second)) {
            return;
        }
        QPDFObjectHandle procedures = font.getKey("/CharProcs");
        if (!procedures.isDictionary()) return;
        for (auto [name, procedure] : procedures.ditems()) {
            draw(procedure, font.getKey("/Resources"), caller_resources, TextState{}, place);
        }
    }

    const FontFacts& facts(QPDFObjectHandle font) {
        if (!font.isIndirect()) {
            direct_facts_ = judge_font(font);
            return direct_facts_;
        }
        auto [entry, added] = facts_.try_emplace(object_key(font.getObjGen()));
        if (added) entry->second = judge_font(font);
        return entry->second;
    }

    void not_mended(const std::string& place, const std::string& font, int code) {
        add(report_.unmended, place + ": Schrift " + font + ", Zeichencode " + std::to_string(code));
    }

    void no_glyph(const std::string& place, const std::string& font, int code) {
        add(report_.without_glyph, place + ": Schrift " + font + ", Zeichencode " + std::to_string(code));
    }

private:
    void add(std::vector<std::string>& list, const std::string& entry) {
        if (reported_.insert(entry).second) list.push_back(entry);
    }

    // An appearance without resources of its own takes the form's default
    // resources, else the page's.
    void mend_appearance(QPDFObjectHandle stream, QPDFObjectHandle page_resources, const std::string& place) {
        QPDFObjectHandle own = stream.getDict().getKey("/Resources");
        QPDFObjectHandle resources = own.isDictionary()                ? own
                                     : form_resources_.isDictionary() ? form_resources_
                                                                      : page_resources;
        try {
            const Reach reached = reach(resources);
            // Appearances often name the form's fonts, which a merged file no
            // longer has: such a name stands for a substituted font.
            const Codes codes = notable_codes(reached) | judge_font(unknown_font("/Helv")).notable();
            if (codes.none()) return;
            bool holds = stream_may_hold_codes(stream, codes);
            for (std::size_t i = 0; i < reached.streams.size() && !holds; ++i) {
                holds = stream_may_hold_codes(reached.streams[i], codes);
            }
            if (!holds) return;
        } catch (const std::exception&) {
            // Unreadable data: the filter meets it again.
        }
        draw(stream, resources, resources, TextState{}, place);
        mend_pending();
    }

    void mend_page(QPDFPageObjectHelper& page, QPDFObjectHandle resources, const std::string& place) {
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
            mend_pending();
            return;
        }
        if (filter.changed()) {
            page.getObjectHandle().replaceKey("/Contents", QPDFObjectHandle::newStream(&document_, buffer));
        }
        mend_pending();
    }

    // Reads what the content read so far draws, and what that draws, until
    // nothing is left.
    void mend_pending() {
        while (!pending_.empty()) {
            Drawn drawn = std::move(pending_.back());
            pending_.pop_back();
            std::string buffer;
            Pl_String output("mended content", nullptr, buffer);
            CodeFilter filter(*this, drawn.resources, drawn.state, drawn.place);
            try {
                drawn.stream.filterAsContents(&filter, &output);
            } catch (const std::exception&) {
                unreadable(drawn.resources, drawn.place);
                continue;
            }
            if (filter.changed()) {
                drawn.stream.replaceStreamData(buffer, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            }
        }
    }

    // Every resource dictionary that the content of these resources can
    // reach (forms, tiling patterns, Type 3 fonts), each once, and the
    // content streams on the way.
    struct Reach {
        std::vector<QPDFObjectHandle> resources;
        std::vector<QPDFObjectHandle> streams;
    };

    static Reach reach(QPDFObjectHandle start) {
        Reach found;
        std::set<std::uint64_t> seen;
        std::vector<QPDFObjectHandle> holders{start};
        const auto follow = [&](QPDFObjectHandle stream, QPDFObjectHandle own) {
            if (!seen.insert(object_key(stream.getObjGen())).second) return;
            found.streams.push_back(stream);
            if (own.isDictionary()) holders.push_back(own);
        };
        while (!holders.empty()) {
            QPDFObjectHandle holder = holders.back();
            holders.pop_back();
            if (!holder.isDictionary()) continue;
            if (holder.isIndirect() && !seen.insert(object_key(holder.getObjGen())).second) continue;
            found.resources.push_back(holder);
            QPDFObjectHandle objects = sub_dictionary(holder, "/XObject");
            if (objects.isDictionary()) {
                for (auto [name, object] : objects.ditems()) {
                    if (is_form(object)) follow(object, object.getDict().getKey("/Resources"));
                }
            }
            QPDFObjectHandle patterns = sub_dictionary(holder, "/Pattern");
            if (patterns.isDictionary()) {
                for (auto [name, pattern] : patterns.ditems()) {
                    if (is_tiling_pattern(pattern)) follow(pattern, pattern.getDict().getKey("/Resources"));
                }
            }
            QPDFObjectHandle fonts = sub_dictionary(holder, "/Font");
            if (fonts.isDictionary()) {
                for (auto [name, font] : fonts.ditems()) {
                    if (!is_type3(font)) continue;
                    if (font.isIndirect() && !seen.insert(object_key(font.getObjGen())).second) continue;
                    QPDFObjectHandle procedures = font.getKey("/CharProcs");
                    if (!procedures.isDictionary()) continue;
                    for (auto [glyph, procedure] : procedures.ditems()) {
                        if (procedure.isStream()) follow(procedure, QPDFObjectHandle::newNull());
                    }
                    if (font.getKey("/Resources").isDictionary()) holders.push_back(font.getKey("/Resources"));
                }
            }
        }
        return found;
    }

    // The codes worth reading for every substituted font that the
    // resources, or what they reach, hold (in /Font or in a graphics state).
    Codes notable_codes(const Reach& reached) {
        Codes codes;
        for (QPDFObjectHandle holder : reached.resources) {
            QPDFObjectHandle fonts = sub_dictionary(holder, "/Font");
            if (fonts.isDictionary()) {
                for (auto [name, font] : fonts.ditems()) codes |= facts(font).notable();
            }
            QPDFObjectHandle states = sub_dictionary(holder, "/ExtGState");
            if (states.isDictionary()) {
                for (auto [name, state] : states.ditems()) {
                    if (auto font = state_font(state)) codes |= facts(font->first).notable();
                }
            }
        }
        return codes;
    }

    Codes notable_codes(QPDFObjectHandle resources) { return notable_codes(reach(resources)); }

    // Whether the page's content, or what it can draw, may show a notable
    // code of a substituted font; when none can, the page need not be read
    // token by token. The fonts are looked at first: the content is decoded
    // only when one of them is such a font.
    bool page_may_hold_codes(QPDFPageObjectHelper& page, QPDFObjectHandle resources) {
        const Reach reached = reach(resources);
        const Codes codes = notable_codes(reached);
        if (codes.none()) return false;
        for (QPDFObjectHandle stream : page.getPageContents()) {
            if (stream.isStream() && stream_may_hold_codes(stream, codes)) return true;
        }
        for (const QPDFObjectHandle& stream : reached.streams) {
            if (stream_may_hold_codes(stream, codes)) return true;
        }
        return false;
    }

    // Content that cannot be read can still show such codes with a
    // substituted font; whether it does is unknown.
    void unreadable(QPDFObjectHandle resources, const std::string& place) {
        if (notable_codes(resources).any()) add(report_.unmended, place + ": Inhalt nicht lesbar");
    }

    QPDF& document_;
    QPDFObjectHandle form_resources_;
    std::vector<Drawn> pending_;
    std::set<std::uint64_t> visited_;
    std::set<std::uint64_t> fonts_drawn_;
    std::map<std::uint64_t, FontFacts> facts_;
    FontFacts direct_facts_;
    std::set<std::string> reported_;
    GlyphMendReport report_;
};

void CodeFilter::set_font(QPDFObjectHandle font, double size) {
    state_.font = font;
    state_.size = size;
    if (is_type3(font)) mender_.draw_glyphs(font, resources_, place_);
}

bool CodeFilter::mend(const std::string& bytes, std::vector<Piece>& pieces, bool& needs_adjustment) {
    if (!state_.font.isInitialized() || !state_.font.isDictionary()) return false;
    const FontFacts& facts = mender_.facts(state_.font);
    if (!facts.substituted) return false;
    pieces.assign(1, Piece{});
    long long count = 0;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        unsigned char written = code;
        if (facts.to_space.test(code)) {
            written = space;
        } else if (facts.to_hyphen.test(code)) {
            written = hyphen;
        } else {
            if (facts.unmendable.test(code)) mender_.not_mended(place_, facts.name, code);
            if (facts.without_glyph.test(code)) mender_.no_glyph(place_, facts.name, code);
            pieces.back().text += c;
            continue;
        }
        pieces.back().text += static_cast<char>(written);
        ++count;
        double adjustment = 0;
        if (auto shift = facts.shift.find(code); shift != facts.shift.end()) adjustment = shift->second;
        // The word spacing applies to code 32 but not to the code it replaces.
        if (written == space && state_.size != 0) adjustment += 1000 * state_.word_spacing / state_.size;
        if (std::fabs(adjustment) > 1e-6) {
            pieces.back().adjustment = adjustment;
            pieces.emplace_back();
            needs_adjustment = true;
        }
    }
    if (count == 0) return false;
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
        if (args.size() >= 2 && is_number(args.back())) {
            const Token* name = args[args.size() - 2];
            QPDFObjectHandle font = named("/Font", name);
            // A name that the resources lack: Ghostscript takes it for the
            // name of a font and substitutes one in its standard encoding.
            if (!font.isDictionary() && name->getType() == QPDFTokenizer::tt_name) font = unknown_font(name->getValue());
            set_font(font, number(args.back()));
        }
    } else if (op == "gs") {
        std::vector<const Token*> args = operands();
        if (!args.empty()) {
            if (auto font = state_font(named("/ExtGState", args.back()))) set_font(font->first, font->second);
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
        if (!args.empty()) mender_.draw_form(named("/XObject", args.back()), resources_, state_, place_);
    } else if (op == "scn" || op == "SCN") {
        std::vector<const Token*> args = operands();
        if (!args.empty()) mender_.draw_pattern(named("/Pattern", args.back()), resources_, place_);
    }
    pass_through();
}

}  // namespace

GlyphMendReport mend_unembedded_font_codes(QPDF& document) { return Mender(document).run(); }

}  // namespace kavelo::pdf
