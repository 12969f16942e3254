// The platform's text for an I/O error: "{message} (os error {code})".
#pragma once

#include <string>
#include <system_error>

namespace kavelo::platform {

std::string os_error_text(int code);
std::string os_error_text(const std::error_code& error);

// The text for the calling thread's errno.
std::string last_os_error_text();

}  // namespace kavelo::platform
