// File names of the documents: the title made safe for Windows file names,
// blanks turned into hyphens, and the local time stamp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/local_time.hpp"

namespace kavelo {

// The file-name sanitiser in its Windows mode with an empty replacement:
// removes / ? < > \ : * | " and the control characters U+0000–U+001F and
// U+0080–U+009F; a name of dots only or a Windows device name (CON, PRN,
// AUX, NUL, COM0–COM9, LPT0–LPT9, any case, alone or before a dot) becomes
// empty; trailing dots and blanks are removed; the result is cut to
// max_bytes at a character boundary.
std::string sanitize_file_name(std::string_view name, std::size_t max_bytes);

// The longest title part of a base name: the longest file name derived
// from a base name is the temporary file of a replacing write or of the
// PDF/A conversion, ".{base}.docx-{uuid}.tmp" or ".{base}-pdfa-{uuid}.pdf"
// (47 bytes more than the base), and the base adds "-" and the 15-byte time
// stamp to the title; all of it stays within the 255 bytes of a file name.
inline constexpr std::size_t max_title_bytes = 255 - 47 - 16;

// "{sanitised title with blanks as hyphens}-{%Y%m%d-%H%M%S}" in local time;
// the title is trimmed first.
std::string document_base_name(std::string_view title, TimePoint now);

}  // namespace kavelo
