/*
 * Builds the page's address and sorts other addresses by comparing text, without parsing them in
 * full. Navigation and the command bridge rely on the same prefix test.
 */
#include "shell/page_origin.hpp"

#include "lib/letter_case.hpp"

namespace kavelo::shell {

std::string page_address(std::string_view page) { return std::string(page_origin) + "/" + std::string(page); }

bool is_own_origin(std::string_view uri) {
    // The closing slash ends the host name, so a longer host such as localhost2 does not match.
    const std::string prefix = std::string(page_origin) + "/";
    return uri.substr(0, prefix.size()) == prefix;
}

bool is_external_link(std::string_view uri) {
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos) return false;
    const auto scheme = uri.substr(0, colon);
    for (std::string_view allowed : {"http", "https", "mailto", "tel"}) {
        if (ascii_equal_ignore_case(scheme, allowed)) return true;
    }
    return false;
}

std::string asset_path_for(std::string_view host, std::string_view path) {
    if (host != "localhost") return {};
    if (path.empty() || path == "/") return "/index.html";
    return std::string(path);
}

}  // namespace kavelo::shell
