// The layout of the text pages: lines of Helvetica at 12 points on A4,
// broken to fit between the margins and spread over as many pages as they
// need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavelo::pdf {

// A4 in points, the margins, the font size and the distance of baselines.
inline constexpr int text_page_width = 595;
inline constexpr int text_page_height = 842;
inline constexpr int text_margin = 72;  // left, right and below the last baseline
inline constexpr int text_first_baseline = 760;
inline constexpr int text_font_size = 12;
inline constexpr int text_leading = 16;
// The width between the margins: 451 points.
inline constexpr int text_line_width = text_page_width - 2 * text_margin;
// Baselines at 760, 744, … down to 72: 44 lines.
inline constexpr int text_lines_per_page = (text_first_baseline - text_margin) / text_leading + 1;

// The width of WinAnsi-encoded bytes in Helvetica, in thousandths of a
// point at 12 points.
long long text_width(std::string_view winansi_bytes);

// One line of WinAnsi-encoded bytes broken into lines no wider than the
// width between the margins: a line that fits stays as it is; a longer one
// is broken at blanks (a run of blanks where it is broken is dropped), and
// a word wider than a line on its own is broken between characters, each
// piece as wide as fits. Always at least one line.
std::vector<std::string> wrap_line(std::string_view winansi_bytes);

// Every line wrapped, then cut into pages of text_lines_per_page lines;
// empty lines that would open a further page are dropped. Always at least
// one page (an empty one for no lines).
std::vector<std::vector<std::string>> lay_out_pages(const std::vector<std::string>& winansi_lines);

}  // namespace kavelo::pdf
