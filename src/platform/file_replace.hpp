// Replacing a file by renaming another over it (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows, rename(2) here).
#pragma once

#include <filesystem>

#include "lib/result.hpp"

namespace kavelo::platform {

// Moves source onto target, replacing target; the error is the OS error text.
Status replace_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace kavelo::platform
