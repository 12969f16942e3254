/*
 * Turns error numbers into texts that end in the number, and reads the number back out of such a
 * text. The two directions share the marker " (os error ", so a change to one needs the other.
 */
#include "platform/os_error.hpp"

#include <charconv>

#include <cerrno>
#include <cstring>

namespace kavelo::platform {

std::string os_error_text(int code) {
    char buffer[256];
    // GNU strerror_r returns the message, which may or may not lie in buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    return std::string(message) + " (os error " + std::to_string(code) + ")";
}

std::string os_error_text(const std::error_code& error) {
    // Only in these two categories is the value an errno number here.
    if (error.category() == std::system_category() || error.category() == std::generic_category()) {
        return os_error_text(error.value());
    }
    return error.message();
}

std::string last_os_error_text() { return os_error_text(errno); }

std::optional<int> os_error_code(std::string_view text) {
    constexpr std::string_view marker = " (os error ";
    // The last marker counts, as the message before it may hold anything: "x (os error 2)" gives
    // "2".
    const auto at = text.rfind(marker);
    if (at == std::string_view::npos || text.empty() || text.back() != ')') return std::nullopt;
    const auto digits = text.substr(at + marker.size(), text.size() - 1 - at - marker.size());
    // Nine digits at most fit an int, and the test of the first character keeps out the minus sign
    // that from_chars would take.
    if (digits.empty() || digits.size() > 9 || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    int code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return code;
}

}  // namespace kavelo::platform
