// Text for the pages that Ghostscript keeps only as a picture. PDF/A-1 has
// no transparency, so Ghostscript draws a page that uses it as one image and
// its text is lost for search, selection and copying. Such a page gets its
// source's text back as invisible text (rendering mode 3) over the picture,
// with the same characters at the same places and with its fonts embedded:
// Ghostscript converts a copy of those pages that holds only their text, and
// each converted text page is drawn over its picture as a form.
#pragma once

#include <cstddef>
#include <filesystem>

#include "lib/result.hpp"
#include "pdf/pdfa/parallel.hpp"

namespace kavelo::pdf {

// Gives every page of converted (the PDF/A-1b that Ghostscript wrote from
// prepared) that holds no font while the same page of prepared shows text
// its text back, and rewrites converted in place (through a file beside
// it). The text pages are converted with the job's arguments and judged by
// its judge, and must identify as PDF/A-1b. The answer is how many pages got
// their text; an error (a German sentence's detail) leaves converted as it
// was.
Result<std::size_t> keep_text_of_pictured_pages(const std::filesystem::path& prepared,
                                                const std::filesystem::path& converted,
                                                const std::filesystem::path& work_folder, const GhostscriptJob& job);

}  // namespace kavelo::pdf
