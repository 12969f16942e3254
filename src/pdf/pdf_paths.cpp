#include "pdf/pdf_paths.hpp"

namespace kavelo {

namespace {

struct Split {
    std::string folder;  // everything before the last component, separator included
    std::string name;    // the last component
};

// Splits off the last component; "." components at the end are dropped and
// trailing separators ignored, so "a/b/" and "a/b/." both end in "b".
std::optional<Split> split_last(const std::string& text) {
    std::string rest = text;
    for (;;) {
        while (rest.size() > 1 && rest.back() == '/') rest.pop_back();
        if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "/.") == 0) {
            rest.erase(rest.size() - 1);
            continue;
        }
        break;
    }
    if (rest.empty() || rest == "/" || rest == "." ) return std::nullopt;
    const auto slash = rest.rfind('/');
    Split split;
    split.name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    split.folder = slash == std::string::npos ? std::string() : rest.substr(0, slash + 1);
    if (split.name == "..") return std::nullopt;
    return split;
}

// Position of the extension's dot in a file name, if any.
std::optional<std::size_t> extension_dot(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return dot;
}

}  // namespace

std::optional<std::string> last_path_component(const std::filesystem::path& path) {
    auto split = split_last(path.native());
    if (!split) return std::nullopt;
    return split->name;
}

std::optional<std::filesystem::path> parent_folder(const std::filesystem::path& path) {
    auto split = split_last(path.native());
    if (!split) return std::nullopt;
    std::string folder = split->folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return std::filesystem::path(folder);
}

std::optional<std::string> path_extension(const std::filesystem::path& path) {
    auto split = split_last(path.native());
    if (!split) return std::nullopt;
    const auto dot = extension_dot(split->name);
    if (!dot) return std::nullopt;
    return split->name.substr(*dot + 1);
}

std::filesystem::path with_pdf_extension(const std::filesystem::path& path) {
    auto split = split_last(path.native());
    if (!split) return path;
    const auto dot = extension_dot(split->name);
    if (dot && split->name.substr(*dot + 1) == "pdf") return path;
    const std::string stem = dot ? split->name.substr(0, *dot) : split->name;
    return std::filesystem::path(split->folder + stem + ".pdf");
}

}  // namespace kavelo
