// The number of pages of a PDF file as the PDF object library reads its
// page tree.
#pragma once

#include <filesystem>

#include "lib/result.hpp"

namespace kavelo::pdf {

// The error is the library's description (or the system's text).
Result<long long> count_pages(const std::filesystem::path& file);

}  // namespace kavelo::pdf
