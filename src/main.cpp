// kavelo: the desktop program.
#include <cstdio>
#include <cstring>

#include "lib/startup.hpp"
#include "platform/restart.hpp"
#include "shell/shell.hpp"

// The arguments are all checked before the shell is built: an unknown one prints the usage and
// ends with exit code 2, while a repeated --automation just sets the same option again.
int main(int argc, char** argv) {
    kavelo::platform::remember_arguments(argc, argv);
    kavelo::shell::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            options.automation = kavelo::shell::Automation::On;
        } else {
            std::fprintf(stderr, "Unbekannte Option: %s\nAufruf: kavelo [--automation]\n", argv[i]);
            return 2;
        }
    }
    auto builder = kavelo::shell::make_desktop_shell(options);
    return kavelo::run(*builder);
}
