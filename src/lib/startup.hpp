#pragma once

#include "shell/shell.hpp"

namespace kavelo {

// Start-up: installs the command handler and the setup step, builds the
// application context on a thread with an 8 MiB stack, runs the shell.
// Returns the process exit code: 0 when the main window was closed, 101 on
// a start-up failure. A restart replaces the process and does not return.
int run(shell::ShellBuilder& builder);

}  // namespace kavelo
