/*
 * Keeps its own copy of the program's arguments and later hands it to execv, which replaces the
 * running program while the process id stays.
 */
#include "platform/restart.hpp"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os_error.hpp"

namespace kavelo::platform {

namespace {
std::vector<std::string>& saved_arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}
}  // namespace

void remember_arguments(int argc, char** argv) { saved_arguments().assign(argv, argv + argc); }

Status restart_current_process() {
    std::vector<char*> argv;
    for (auto& argument : saved_arguments()) argv.push_back(argument.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    return fail(last_os_error_text());
}

}  // namespace kavelo::platform
