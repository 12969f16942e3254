// The plain text page of the bank signature confirmation, used when no page
// carries positioned text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/local_time.hpp"

namespace kavelo {

// The footer text cut into lines of at most 78 bytes (UTF-8): trimmed, split
// into words at any run of white space, words joined by one space; a longer
// word stands alone on its line.
std::vector<std::string> wrap_footer_text(std::string_view footer_text);

// The page's lines: "PDF mit Text", "Zusätzliche Textseite", "Erstellt am:
// {dd.mm.yyyy HH:MM}", an empty line, then the wrapped footer text.
std::vector<std::string> footer_page_lines(std::string_view footer_text, TimePoint now);

}  // namespace kavelo
