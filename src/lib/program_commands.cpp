#include "lib/program_commands.hpp"

#include <vector>

#include "lib/app_commands.hpp"

namespace kavelo {

CommandTable program_command_table() {
    static const std::vector<CommandRow> table = {
        command("get_app_info", get_app_info),
        command("restart_app", restart_app),
    };
    return table;
}

bool invoke_handler(std::string_view name, const json::Value& arguments, AppHandle& app,
                    const std::function<void(Answer)>& reply) {
    auto answer = dispatch(program_command_table(), name, arguments, app);
    if (!answer) return false;
    reply(std::move(*answer));
    return true;
}

}  // namespace kavelo
