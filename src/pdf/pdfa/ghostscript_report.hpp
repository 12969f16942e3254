// What Ghostscript prints while it converts to PDF/A-1b, judged: some runs end
// with exit code 0 and a file that the office must not take for the source in
// PDF/A-1b, because Ghostscript left content out (a content stream it could
// not read to its end, glyphs it could not find) or fell back to an ordinary
// PDF. Such a run is a failed conversion.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavelo::pdf {

// The German reason why a run whose printed words (standard error and
// standard output together) are `printed` must not count as a conversion,
// naming the font where Ghostscript names it; none when nothing speaks
// against it.
std::optional<std::string> lost_content_reason(std::string_view printed);

// Ghostscript's own words about a failed run, for the warning: standard
// error, a line feed, then standard output, each decoded as UTF-8 and
// trimmed (the one that is empty left out; both empty: "Ghostscript konnte
// die PDF nicht in PDF/A-1b umwandeln."). Every line is trimmed, empty ones
// are left out, a line that Ghostscript prints again is given once, and after most_words_lines lines the rest is counted
// ("… und 5 weitere Zeilen"): a damaged file can make it print the same
// complaint thousands of times.
inline constexpr std::size_t most_words_lines = 20;
std::string ghostscript_words(std::string_view standard_output, std::string_view standard_error);

}  // namespace kavelo::pdf
