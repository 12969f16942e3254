// Reading and writing whole files with the platform's error texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace kavelo::platform {

// The whole content of a file; the error is the OS error text.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target when it is complete, so that the target holds either its
// old or its new content, never a part. A target that exists but may not be
// written is refused as a direct write would be. The temporary file is
// removed on failure; the error is the OS error text.
Status write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

// Creates a new file beside the target for a replacing write: its name starts
// with "." and carries a random part. The caller renames or removes it.
std::filesystem::path temporary_sibling(const std::filesystem::path& target);

}  // namespace kavelo::platform
