// The permission tables of the build: which shell operations each window's
// page may ask for, and the addresses the opener may open. Resolved from the
// grant in config/ when the program is built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavelo {

// Whose pages a grant holds for.
enum class GrantOrigin { Local, Any };

struct WindowGrant {
    std::string window;
    GrantOrigin origin = GrantOrigin::Local;
    // Request names such as "plugin:dialog|open".
    std::vector<std::string> operations;
};

struct PermissionTables {
    std::vector<WindowGrant> grants;
    // Schemes (lower case) of the addresses the opener may open.
    std::vector<std::string> opener_schemes;
};

// The tables resolved from config/ by the build.
PermissionTables resolved_permission_tables();

}  // namespace kavelo
