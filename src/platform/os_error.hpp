// The platform's text for an I/O error: "{message} (os error {code})".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kavelo::platform {

std::string os_error_text(int code);
std::string os_error_text(const std::error_code& error);

// The text for the calling thread's errno.
std::string last_os_error_text();

// The error code that a text made by os_error_text names; none for any
// other text.
std::optional<int> os_error_code(std::string_view text);

}  // namespace kavelo::platform
