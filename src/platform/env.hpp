// Environment variables.
#pragma once

#include <optional>
#include <string>

namespace kavelo::platform {

// The value of a variable that points to an installed program or file: it
// counts only when it is set, valid UTF-8 and not blank. The value is
// returned untrimmed.
std::optional<std::string> configured_env_var(const char* name);

}  // namespace kavelo::platform
