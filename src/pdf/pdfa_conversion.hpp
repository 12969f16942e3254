// PDF/A-1b conversion of a finished PDF file in place, through Ghostscript.
#pragma once

#include <filesystem>

#include "lib/result.hpp"

namespace kavelo {

// Converts the file at target; answers target when the file there is now
// the PDF/A-1b version, else a German error text. Nothing touches the target
// before the converted file replaces it.
Result<std::filesystem::path> convert_to_pdfa(const std::filesystem::path& target);

}  // namespace kavelo
