// The command merge_pdfs: several PDFs joined in the order given, then
// converted to PDF/A-1b.
#pragma once

#include <string>
#include <vector>

#include "lib/result.hpp"
#include "pdf/file_result.hpp"

namespace kavelo {

// At least two existing .pdf files; the output gets the extension "pdf" and
// must lie in a writable folder. A failed conversion leaves the merged plain
// PDF and answers with a warning.
Result<FileResult> merge_pdfs(std::vector<std::string> paths, std::string output_path);

}  // namespace kavelo
