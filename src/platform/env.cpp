/*
 * Looks up an environment variable and answers unset, invalid UTF-8 and blank alike with none, so
 * callers have one case to handle.
 */
#include "platform/env.hpp"

#include <cstdlib>

#include "lib/utf8.hpp"
#include "lib/whitespace.hpp"

namespace kavelo::platform {

std::optional<std::string> configured_env_var(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return std::nullopt;
    std::string value = raw;
    if (!is_valid_utf8(value) || is_blank(value)) return std::nullopt;
    return value;
}

}  // namespace kavelo::platform
