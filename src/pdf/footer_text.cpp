/*
 * Produces the lines of the plain text page: fixed headings with the creation time, then the
 * footer text refilled word by word. Line breaks in the footer text count as ordinary white space
 * and are not kept.
 */
#include "pdf/footer_text.hpp"

#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"

namespace kavelo {

namespace {

constexpr std::size_t max_line_bytes = 78;

std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for_each_code_point(text, [&](char32_t c) {
        if (is_unicode_whitespace(c)) {
            // A moved-from string has unspecified content, so it is cleared before the next word.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            append_code_point(word, c);
        }
    });
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

std::vector<std::string> wrap_footer_text(std::string_view footer_text) {
    std::vector<std::string> lines;
    std::string line;
    for (auto& word : split_words(trim(footer_text))) {
        if (line.empty()) {
            line = std::move(word);
        } else if (line.size() + 1 + word.size() <= max_line_bytes) {
            // Length counts bytes, not characters: a line of 70 and a word of 7 make 78 and fit, a
            // word of 8 starts a new line.
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line = std::move(word);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> footer_page_lines(std::string_view footer_text, TimePoint now) {
    std::vector<std::string> lines = {"PDF mit Text", "Zusätzliche Textseite",
                                      "Erstellt am: " + format_local_time("%d.%m.%Y %H:%M", now), ""};
    for (auto& line : wrap_footer_text(footer_text)) lines.push_back(std::move(line));
    return lines;
}

}  // namespace kavelo
