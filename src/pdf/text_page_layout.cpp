/*
 * Breaks lines of WinAnsi bytes to the text width and deals them out to pages. lay_out_pages
 * passes each line through wrap_line, which measures with text_width and splits with words_of.
 * Widths are whole numbers in thousandths of a point, so sums and comparisons with the limit are
 * exact.
 */
#include "pdf/text_page_layout.hpp"

#include "pdf/helvetica_widths.hpp"

namespace kavelo::pdf {

namespace {

// 451 points, so 451000. A character of width 500 in the table counts 500 * 12 = 6000, which is 6
// points.
constexpr long long line_limit = static_cast<long long>(text_line_width) * 1000;

long long char_width(char c) {
    // Without the cast a byte above 127, such as "ü" (FC), would be a negative index where char is
    // signed.
    return static_cast<long long>(helvetica_widths[static_cast<unsigned char>(c)]) * text_font_size;
}

// The words of a line: the runs between blanks.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) words.push_back(line.substr(at, stop - at));
        at = stop;
    }
    return words;
}

}  // namespace

long long text_width(std::string_view winansi_bytes) {
    long long width = 0;
    for (const char c : winansi_bytes) width += char_width(c);
    return width;
}

std::vector<std::string> wrap_line(std::string_view line) {
    // A line that fits keeps its blanks exactly. A longer one is rebuilt from its words, with one
    // blank between them and none at the start.
    if (text_width(line) <= line_limit) return {std::string(line)};
    std::vector<std::string> lines;
    std::string current;
    long long current_width = 0;
    const long long blank = char_width(' ');
    for (std::string_view word : words_of(line)) {
        const long long width = text_width(word);
        if (!current.empty() && current_width + blank + width <= line_limit) {
            current += ' ';
            current += word;
            current_width += blank + width;
            continue;
        }
        if (!current.empty()) {
            lines.push_back(std::move(current));
            current.clear();
            current_width = 0;
        }
        // A word wider than a line: as many characters as fit, then the rest.
        while (text_width(word) > line_limit) {
            std::size_t fit = 0;
            long long piece = 0;
            while (fit < word.size() && piece + char_width(word[fit]) <= line_limit) piece += char_width(word[fit++]);
            // Taking at least one character makes word shorter on each round, so the loop ends.
            if (fit == 0) fit = 1;  // never the case for Helvetica at 12 points, but never stuck
            lines.emplace_back(word.substr(0, fit));
            word.remove_prefix(fit);
        }
        // The rest of a split word opens a line that the following words may still join.
        current = std::string(word);
        current_width = text_width(word);
    }
    // An overlong line of nothing but blanks has no words and gives one empty line.
    if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
    return lines;
}

std::vector<std::vector<std::string>> lay_out_pages(const std::vector<std::string>& winansi_lines) {
    std::vector<std::vector<std::string>> pages(1);
    for (const auto& line : winansi_lines) {
        for (auto& piece : wrap_line(line)) {
            if (pages.back().size() == static_cast<std::size_t>(text_lines_per_page)) {
                // After 44 full lines an empty one is dropped and the next text opens the new
                // page, so a gap at the page break does not move to its top. Empty lines at the
                // start of the first page stay.
                if (piece.empty()) continue;
                pages.emplace_back();
            }
            if (pages.size() > 1 && pages.back().empty() && piece.empty()) continue;
            pages.back().push_back(std::move(piece));
        }
    }
    return pages;
}

}  // namespace kavelo::pdf
