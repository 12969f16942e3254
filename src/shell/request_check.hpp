// The check of every request that the page sends through the bridge: the
// program's own commands and the shell's operations ("plugin:<area>|<op>").
// Only the request's name, the calling window and the page's origin count;
// the arguments are never read.
#pragma once

#include <string>
#include <string_view>

#include "lib/permission_tables.hpp"

namespace kavelo::shell {

enum class PageOrigin { Local, Remote };

enum class Route { ProgramCommand, ShellOperation, Refused };

struct RequestVerdict {
    Route route;
    // The refusal text, naming the operation as the page asked for it.
    std::string refusal;
};

// True for names of the shell's operations.
bool is_shell_operation(std::string_view name);

RequestVerdict check_request(const PermissionTables& tables, std::string_view name, std::string_view window,
                             PageOrigin origin);

// The opener's scope: empty when the address may be opened, else the refusal
// naming the address (and the program, when the page named one).
std::string opener_refusal(const PermissionTables& tables, std::string_view address, std::string_view with);

// The answer of a granted operation that this platform cannot carry out.
std::string not_available_text(std::string_view name);

}  // namespace kavelo::shell
