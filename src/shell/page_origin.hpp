// The origin of the program's own page and the checks that keep the page,
// and the bridge, to it.
#pragma once

#include <string>
#include <string_view>

namespace kavelo::shell {

inline constexpr std::string_view page_scheme = "kavelo";
inline constexpr std::string_view page_origin = "kavelo://localhost";

// The address of a page file such as "index.html".
std::string page_address(std::string_view page);

// True for addresses of the program's own origin.
bool is_own_origin(std::string_view uri);

// True for links that the system's default program may open.
bool is_external_link(std::string_view uri);

// The asset path of an own-origin request ("/" becomes "/index.html"); empty
// when the request is not for the own host.
std::string asset_path_for(std::string_view host, std::string_view path);

}  // namespace kavelo::shell
