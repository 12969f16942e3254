/*
 * Wraps rename(2), which swaps the target in one step but fails across file systems (EXDEV).
 */
#include "platform/file_replace.hpp"

#include <cstdio>

#include "platform/os_error.hpp"

namespace kavelo::platform {

Status replace_file(const std::filesystem::path& source, const std::filesystem::path& target) {
    if (std::rename(source.c_str(), target.c_str()) != 0) return fail(last_os_error_text());
    return {};
}

}  // namespace kavelo::platform
