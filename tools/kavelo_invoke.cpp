// kavelo-invoke NAME [ARGS_JSON]: runs one command through the program's
// dispatcher, with the program's folders and environment. Prints the answer
// JSON and exits 0, or prints the rejection (a JSON string) and exits 1.
// A restart request is reported on standard error, not carried out.
#include <cstdio>
#include <iostream>
#include <string>

#include "lib/platform_app_handle.hpp"
#include "lib/program_commands.hpp"

namespace {

class InvokeAppHandle final : public kavelo::PlatformAppHandle {
public:
    using PlatformAppHandle::PlatformAppHandle;
    void request_restart() override { std::cerr << "kavelo-invoke: Neustart angefordert (nicht ausgeführt).\n"; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "Aufruf: kavelo-invoke NAME [ARGS_JSON]\n";
        return 2;
    }
    const std::string name = argv[1];
    auto arguments = kavelo::json::parse(argc == 3 ? argv[2] : "{}");
    if (!arguments) {
        std::cerr << "kavelo-invoke: ARGS_JSON ist kein gültiges JSON: " << arguments.error().message << "\n";
        return 2;
    }
    const kavelo::AppContext context = kavelo::build_app_context(kavelo::embedded_asset_table());
    InvokeAppHandle app(context);

    int exit_code = 1;
    const bool handled = kavelo::invoke_handler(name, *arguments, app, [&](kavelo::Answer answer) {
        std::cout << kavelo::json::to_compact_text(answer.payload) << "\n";
        exit_code = answer.is_success() ? 0 : 1;
    });
    if (!handled) {
        std::cout << kavelo::json::to_compact_text(kavelo::json::Value(kavelo::unknown_command_text(name))) << "\n";
        return 1;
    }
    return exit_code;
}
