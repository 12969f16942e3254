// Joins PDF/A-1b files that Ghostscript wrote for consecutive page ranges
// into one PDF/A-1b file.
#pragma once

#include <filesystem>
#include <vector>

#include "lib/result.hpp"

namespace kavelo::pdf {

// Writes to output the first part as it is (its catalog with the output
// intent and the XMP metadata, its document information, which agree with
// each other) with the pages of every further part appended in order, each
// with the objects it uses (fonts are embedded once per part). References
// to pages of another part become null (Ghostscript keeps no links in
// PDF/A-1b output anyway). Written as PDF/A-1 requires: no
// object streams, a classic cross-reference table, an end-of-line before
// every "endstream"; stream data are copied as they are. The error is qpdf's
// description.
Status join_pdfa_parts(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& output);

}  // namespace kavelo::pdf
