#pragma once

#include <optional>
#include <string_view>

#include "lib/command_table.hpp"

namespace kavelo {

// The program's fixed command table.
CommandTable program_command_table();

// The dispatcher behind the page: runs the named command of the program's
// table and hands the answer to reply. Returns false, without replying, when
// the name is not in the table.
bool invoke_handler(std::string_view name, const json::Value& arguments, AppHandle& app,
                    const std::function<void(Answer)>& reply);

}  // namespace kavelo
