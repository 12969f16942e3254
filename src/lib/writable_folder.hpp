#pragma once

#include <string>

#include "lib/result.hpp"

namespace kavelo {

// Tests that the folder exists, is a folder, and that a test file can be
// written into it and removed. The path is used exactly as given. A folder
// that cannot be written to: "Der Ordner ist nicht beschreibbar: {folder}
// ({cause})" with the cause in German (no write permission, a read-only or
// full disk, the folder gone) and the system's words as the detail at the
// end.
Status check_writable_folder(const std::string& folder);

}  // namespace kavelo
