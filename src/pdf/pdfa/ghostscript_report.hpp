// What Ghostscript prints while it converts to PDF/A-1b, judged: some runs end
// with exit code 0 and a file that the office must not take for the source in
// PDF/A-1b, because Ghostscript left content out (a content stream it could
// not read to its end, glyphs it could not find) or fell back to an ordinary
// PDF. Such a run is a failed conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavelo::pdf {

// The German reason why a run whose printed words (standard error and
// standard output together) are `printed` must not count as a conversion,
// naming the font where Ghostscript names it; none when nothing speaks
// against it.
std::optional<std::string> lost_content_reason(std::string_view printed);

}  // namespace kavelo::pdf
