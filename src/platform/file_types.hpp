// What the file functions check before they open a path: that it names a
// regular file, and where a symbolic link leads.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "lib/result.hpp"

namespace kavelo::platform {

// Whether the path holds a NUL character, which the system would take for
// its end (so that "a.txt\0.pdf" would open "a.txt").
bool has_nul(const std::filesystem::path& path);

// The text for a path that exists but is not a regular file: the system's
// text for a folder, otherwise a sentence naming what it is.
std::string not_a_regular_file_text(mode_t mode);

// The path that a chain of symbolic links at the path leads to (relative
// links taken from the folder of the link); the path itself when it is no
// link. The target need not exist. The error is the system's text for a
// chain of more than 40 links.
Result<std::filesystem::path> resolve_links(const std::filesystem::path& path);

}  // namespace kavelo::platform
