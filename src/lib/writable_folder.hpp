#pragma once

#include <string>

#include "lib/result.hpp"

namespace kavelo {

// Tests that the folder exists, is a folder, and that a test file can be
// written into it and removed. The path is used exactly as given.
Status check_writable_folder(const std::string& folder);

}  // namespace kavelo
