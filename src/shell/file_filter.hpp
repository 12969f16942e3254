// File-dialog filters: an extension matched in any letter case.
#pragma once

#include <string>
#include <string_view>

namespace kavelo::shell {

// The glob pattern that matches files with the extension in any letter case:
// "pdf" gives "*.[pP][dD][fF]"; "*" matches every file. Glob characters in
// the extension are taken literally.
std::string extension_pattern(std::string_view extension);

}  // namespace kavelo::shell
