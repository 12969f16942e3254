// Path rules of the PDF commands: the last component, the parent folder and
// the output extension.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kavelo {

// The last component of the path as bytes, trailing separators ignored;
// none for an empty path, the root, or a path ending in "..".
std::optional<std::string> last_path_component(const std::filesystem::path& path);

// The folder that holds the path's last component (empty for a bare file
// name); none when the path has no last component.
std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path);

// The path unchanged when its extension is exactly "pdf"; otherwise with its
// last extension replaced by "pdf", or "pdf" added when it has none. A path
// without a last component stays as it is.
std::filesystem::path with_pdf_extension(const std::filesystem::path& path);

// The extension of the last component (after its last dot, a leading dot
// not counting); none when it has no dot.
std::optional<std::string> path_extension(const std::filesystem::path& path);

}  // namespace kavelo
