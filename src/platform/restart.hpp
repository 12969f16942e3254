// Restarting the program: the same executable with the same arguments
// replaces the current process.
#pragma once

#include "lib/result.hpp"

namespace kavelo::platform {

// Called once from main with the program's arguments.
void remember_arguments(int argc, char** argv);

// Replaces the process with a new run of the same executable; returns only
// when that fails.
Status restart_current_process();

}  // namespace kavelo::platform
