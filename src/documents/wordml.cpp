/*
 * Assembles WordprocessingML by string concatenation and reads or changes small pieces of existing
 * XML by text search, without a parser. Text passed to the run builders is escaped on the way in,
 * while property strings and finished parts are inserted as they are. Runs are built first and
 * then wrapped by paragraph. On the reading side, right_tab_position works out a tab position from
 * the page tags, in the form set_right_tab takes for paragraph properties.
 */
#include "documents/wordml.hpp"

namespace kavelo {

namespace {

constexpr std::string_view run_open = "<w:r><w:rPr>";
// The preserve attribute keeps leading and trailing spaces of the text. append_text_runs relies on
// it, as its word gaps are leading spaces.
constexpr std::string_view text_open = R"(</w:rPr><w:t xml:space="preserve">)";
constexpr std::string_view text_close = "</w:t></w:r>";
constexpr std::string_view tab_close = "</w:rPr><w:tab/></w:r>";

// Characters that XML 1.0 admits in no form: C0 controls other than tab,
// line feed and carriage return. (U+FFFE and U+FFFF are handled apart.)
bool is_forbidden_control(unsigned char byte) {
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// Works byte by byte on UTF-8: the characters replaced are ASCII, and the bytes of multi-byte
// characters such as "ü" lie above 0x7F, so they pass through unchanged. Already escaped text
// would be escaped again, "&amp;" becoming "&amp;amp;".
void append_escaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // The break leaves the switch and not the loop, so the byte is dropped and
                // scanning goes on.
                if (is_forbidden_control(byte)) break;
                // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
                if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                    (static_cast<unsigned char>(text[i + 2]) == 0xBE ||
                     static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
                    // Together with the loop's own increment this skips the three bytes of the
                    // character.
                    i += 2;
                    break;
                }
                out += static_cast<char>(byte);
        }
    }
}

// Leaves w:rPr open, so the caller must follow with a piece that closes it: text_open, tab_close
// or the literal in tab_text_run.
void append_run_start(std::string& out, std::string_view rpr) {
    out += run_open;
    out += font_element;
    out += rpr;
}

}  // namespace

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    append_escaped(out, text);
    return out;
}

std::string text_run(std::string_view rpr, std::string_view text) {
    std::string out;
    out.reserve(run_open.size() + font_element.size() + rpr.size() + text_open.size() + text.size() +
                text_close.size() + 16);
    append_run_start(out, rpr);
    out += text_open;
    append_escaped(out, text);
    out += text_close;
    return out;
}

std::string tab_run(std::string_view rpr) {
    std::string out;
    append_run_start(out, rpr);
    out += tab_close;
    return out;
}

// Tab and text share a single run, so both carry the same properties.
std::string tab_text_run(std::string_view rpr, std::string_view text) {
    std::string out;
    append_run_start(out, rpr);
    out += R"(</w:rPr><w:tab/><w:t xml:space="preserve">)";
    append_escaped(out, text);
    out += text_close;
    return out;
}

// The parts must already be well-formed XML, since nothing is escaped here. The 11 is the length
// of the opening and closing paragraph tags, 5 and 6.
std::string paragraph(std::string_view ppr, std::initializer_list<std::string_view> parts) {
    std::size_t size = ppr.size() + 11;
    for (std::string_view part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    out += "<w:p>";
    out += ppr;
    for (std::string_view part : parts) out += part;
    out += "</w:p>";
    return out;
}

std::string append_text_runs(const std::vector<TextSegment>& segments) {
    std::string out;
    bool first = true;
    for (const TextSegment& segment : segments) {
        // Each segment after the first gets a leading space inside its own run, so the gap takes
        // that run's formatting.
        out += text_run(segment.bold ? rpr_german_bold : rpr_german, first ? segment.text : " " + segment.text);
        first = false;
    }
    return out;
}

// Gives the first tag that starts with `prefix`, up to the next '>'. It's a plain prefix match, so
// a longer element name with the same beginning would match too.
std::optional<std::string> find_start_tag(std::string_view xml, std::string_view prefix) {
    const std::size_t start = xml.find(prefix);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t end = xml.find('>', start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(start, end - start + 1));
}

std::optional<std::uint32_t> attribute_number(std::string_view tag, std::string_view name) {
    std::string key(name);
    // Including the equals sign and quote keeps "w:w" from matching an attribute whose name merely
    // begins that way.
    key += "=\"";
    const std::size_t found = tag.find(key);
    if (found == std::string_view::npos) return std::nullopt;
    const std::size_t begin = found + key.size();
    const std::size_t end = tag.find('"', begin);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view value = tag.substr(begin, end - begin);
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps the value small enough that the next multiplication
        // can't overflow 64 bits. 4294967295 is accepted, 4294967296 gives nullopt.
        if (number > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

std::uint32_t right_tab_position(std::string_view xml) {
    const auto page_size = find_start_tag(xml, "<w:pgSz");
    const auto margins = find_start_tag(xml, "<w:pgMar");
    if (!page_size || !margins) return default_right_tab_position;
    const auto width = attribute_number(*page_size, "w:w");
    const auto left = attribute_number(*margins, "w:left");
    const auto right = attribute_number(*margins, "w:right");
    if (!width || !left || !right) return default_right_tab_position;
    // The values are unsigned, so a negative width would wrap to a huge number. Subtracting step
    // by step also avoids overflow in left + right: width 1000, left 600 and right 500 leaves 400,
    // less than 500, and yields the default.
    if (*width < *left || *width - *left < *right) return default_right_tab_position;
    // For width 11906 and margins of 1418 each, this is 9070, the width of the text area.
    return *width - *left - *right;
}

std::string set_right_tab(std::string_view ppr, std::uint32_t position) {
    // The "clear" entry removes an inherited stop at 8505, which would otherwise catch the tab
    // before the new right stop.
    std::string tabs = R"(<w:tabs><w:tab w:val="clear" w:pos="8505"/><w:tab w:val="right" w:leader="hyphen" w:pos=")";
    tabs += std::to_string(position);
    tabs += R"("/></w:tabs>)";

    std::string out(ppr);
    constexpr std::string_view tabs_open = "<w:tabs>";
    constexpr std::string_view tabs_close = "</w:tabs>";
    if (const std::size_t open = out.find(tabs_open); open != std::string::npos) {
        if (const std::size_t close = out.find(tabs_close, open + tabs_open.size()); close != std::string::npos) {
            // An existing tab list is replaced as a whole; its other stops are not kept.
            out.replace(open, close + tabs_close.size() - open, tabs);
            return out;
        }
    }
    // Paragraph properties list tab stops ahead of the run properties, so they are inserted before
    // that tag.
    if (const std::size_t run_properties = out.find("<w:rPr>"); run_properties != std::string::npos) {
        out.insert(run_properties, tabs);
        return out;
    }
    // Without a closing tag the properties are malformed; the stops go to
    // the end rather than being lost.
    const std::size_t end = out.find("</w:pPr>");
    out.insert(end == std::string::npos ? out.size() : end, tabs);
    return out;
}

void insert_page_break_before(std::string& text, std::size_t position) {
    // Positions past the end are clamped because std::string::insert throws for them. The
    // insertion shifts everything behind it, so offsets found earlier remain valid only up to
    // `position`.
    text.insert(position < text.size() ? position : text.size(), page_break_before);
}

}  // namespace kavelo
